#pragma once

// What the standard library leaves to the operating system: file names, the
// console, and replacing a file in one step. Everything else is the same on
// every platform.
//
// File names are byte strings. POSIX systems get them unchanged. Windows opens
// them by their Unicode spelling: a name that is valid UTF-8 (every name taken
// from the command line, which is read wide and kept as UTF-8) is decoded as
// UTF-8, any other name (the system fonts' Shift_JIS names) as code page 932.

#include <cstdio>
#include <string>

enum class file_kind { missing, regular, other };

// Prepares a program's run: standard output writes bytes unchanged, and on
// Windows the arguments are replaced by the UTF-8 form of the wide command line.
void start_program(int& argc, char**& argv);

std::FILE* open_file(const char* name, const char* mode);

// What the name denotes, following symbolic links.
file_kind kind_of_file(const char* name);

// The file that writing `name` would change: a symbolic link's final target,
// so that replacing it leaves the link in place. Elsewhere the name itself.
std::string file_behind(const char* name);

// False for an existing file that this user may not write: replacing it by
// renaming would get round the protection that writing it in place respects.
bool may_replace_file(const char* name);

// Creates a new, empty file beside `target` for writing and stores its name in
// `temp`; null on failure. It gets the permission bits of an existing target,
// or those a file created directly under the target's name would get.
std::FILE* create_temp_file(const std::string& target, std::string& temp);

// Makes the flushed contents of the stream durable.
bool sync_file(std::FILE* stream);

// Moves `temp` over `target` in one step.
bool replace_file(const std::string& temp, const std::string& target);

void remove_file(const std::string& name);
