/*
 * Reports load failures and failed allocations on standard error; run_program_body wraps a
 * program's body and turns std::bad_alloc into an exit status, while other exceptions pass
 * through.
 */
#include "program_failures.h"

#include <cstdio>
#include <new>

void tell_load_failure(const char* program, const char* file, const font_error& why)
{
    if (why)
        std::fprintf(stderr, "%s: %s: %s\n", program, file, font_error_text(why).c_str());
}

int run_program_body(const char* program, const char* failure_output, int failure_status,
                               const std::function<int()>& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        std::fputs(failure_output, stdout);
        // Flushed before the error line, so the two keep this order where both streams share a
        // destination.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", program, font_error_text({font_failure::out_of_memory}).c_str());
        return failure_status;
    }
}
