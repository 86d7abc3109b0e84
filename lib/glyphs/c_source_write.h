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

// One array of bytes and SYMBOL_length, its length.
struct c_array {
    std::string symbol;
    std::size_t size = 0;
    // Hands the array's bytes to the sink it is given, in pieces; false when
    // that sink gives up.
    std::function<bool(const byte_sink&)> write_bytes;
};

struct c_source {
    std::string symbol;                // of the include guard: the first array's
    c_source_form form = c_source_form::source;
    std::vector<std::string> comment;  // lines of the comment at the top, made safe to stand there
    std::vector<c_array> arrays;
    std::string code;          // C after the arrays, within the guard (the drawing code); may be empty
    std::string declarations;  // of a source file: what `code` defines for other files, after the arrays'
};

// Writes the source through `sink`, each array's bytes 16 to a line; false
// when the sink gives up or an array's bytes are not its size.
bool write_c_source(const c_source& source, const byte_sink& sink);

// Whether `name` may name the array: a C identifier that is no keyword of C,
// C++ or GNU C, no macro GCC predefines in its default dialect (linux, unix),
// no name of <stdint.h> or <stddef.h> (INT8_MAX, uint8_t, size_t), and that
// the implementation does not reserve.
bool is_c_symbol(std::string_view name);

// The symbol made of an output file's name: its base name without the
// suffix, other characters than letters, digits and '_' made '_'.
std::string c_symbol_of_file(std::string_view file);
