/*
 * Reports load failures and runs a program's body, turning a failed allocation into a status.
 * std::bad_alloc alone is caught; other exceptions pass on to the caller.
 */
#include "program_failures.h"

#include <cstdio>
#include <new>

void tell_load_failure(const char* program, const char* file, load_failure why)
{
    if (why != load_failure::none)
        std::fprintf(stderr, "%s: %s: %s\n", program, file, load_failure_reason(file, why).c_str());
}

int run_program_body(const char* program, const char* failure_output, int failure_status,
                               const std::function<int()>& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        // Written and flushed first, so it precedes the error line when both streams share a
        // terminal.
        std::fputs(failure_output, stdout);
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", program, load_failure_text(load_failure::no_memory).c_str());
        return failure_status;
    }
}
