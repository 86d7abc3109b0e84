#pragma once
// A file's bytes as C source that C89 and C++ compilers take without a
// warning: a header (a static array, for one translation unit to include)
// or a source file of its own (the array with external linkage).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_sink.h"

enum class c_source_form { header, source };

struct c_source {
    std::string symbol;                // names the array; SYMBOL_length is its length
    c_source_form form = c_source_form::source;
    std::vector<std::string> comment;  // lines of the comment at the top, made safe to stand there
    std::size_t size = 0;              // bytes of the array
};

// Writes the source through `sink`, the array's bytes as `write_bytes` hands
// them to the sink it is given, 16 to a line; false when the sink gives up or
// the bytes are not `size`.
bool write_c_source(const c_source& source, const std::function<bool(const byte_sink&)>& write_bytes,
                    const byte_sink& sink);

// Whether `name` may name the array: a C identifier that is no keyword of C,
// C++ or GNU C, no macro GCC predefines in its default dialect (linux, unix),
// no name of <stdint.h> or <stddef.h> (INT8_MAX, uint8_t, size_t), and that
// the implementation does not reserve.
bool is_c_symbol(std::string_view name);

// The symbol made of an output file's name: its base name without the
// suffix, other characters than letters, digits and '_' made '_'.
std::string c_symbol_of_file(std::string_view file);
