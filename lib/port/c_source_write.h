#pragma once
// A file's bytes as C source that C89 and C++ compilers take without a
// warning: a header (a static array, for one translation unit to include)
// or a source file of its own (the array with external linkage).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class c_source_form { header, source };

// `symbol` names the array; NAME_length is its length. `comment` lines go
// into the comment at the top, made safe to stand there.
std::string c_source_text(std::span<const std::uint8_t> bytes, std::string_view symbol, c_source_form form,
                          const std::vector<std::string>& comment);

// Whether `name` may name the array: a C identifier that is no keyword of C or
// C++ and that the implementation does not reserve.
bool is_c_symbol(std::string_view name);

// The symbol made of an output file's name: its base name without the
// suffix, other characters than letters, digits and '_' made '_'.
std::string c_symbol_of_file(std::string_view file);
