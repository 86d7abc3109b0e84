#pragma once
// The line on standard error with which a program tells a failure that its
// specified output cannot show, and a failed allocation caught at the top.
#include <functional>

#include "file_image.h"

// "PROGRAM: FILE: the input is larger than 256 MiB", "PROGRAM: FILE: No such
// file or directory" and the like (see load_file); nothing after a load that
// did not fail.
void tell_load_failure(const char* program, const char* file, const font_error& why);

// Runs a program's body. A failed allocation anywhere in it unwinds (so its
// temporary files go) and ends the run with "PROGRAM: out of memory" on
// standard error, `failure_output` on standard output and `failure_status`.
int run_program_body(const char* program, const char* failure_output, int failure_status,
                               const std::function<int()>& body);
