/*
 * Writes byte arrays as C text and decides which names they may have. The text grows in one
 * string: the comment, the guard or the declarations, the arrays, then any further code. While an
 * array's bytes are printed, the string is handed to the caller's sink whenever it is full enough,
 * and the rest goes at the end. The bytes come through an inner sink given to each array's own
 * writer. Making a symbol from a file name uses the same name test that callers can apply to a
 * name of their own.
 */
#include "c_source_write.h"

#include <algorithm>
#include <iterator>

#include "text_characters.h"

namespace {

constexpr std::size_t bytes_a_line = 16;
constexpr std::size_t flush_size = std::size_t{1} << 16;  // bytes of text handed on at a time

// Compared whole and with case, so the order is free and a name that merely contains one of these
// is allowed.
constexpr std::string_view keywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
    "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval",
    "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype",
    "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern",
    "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
    "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "restrict", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
    "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "xor", "xor_eq", "main", "fortran",
    // GNU C's own keywords and C23's, and the macros its default dialect
    // predefines on the systems firmware is built on.
    "typeof", "typeof_unqual", "linux", "unix", "i386", "mips", "sparc", "sun", "vax",
    // What <stdint.h> and <stddef.h> declare beyond the numbered names below.
    "NULL", "offsetof", "size_t", "ptrdiff_t", "max_align_t", "intptr_t", "uintptr_t", "intmax_t", "uintmax_t",
    "INTPTR_MIN", "INTPTR_MAX", "UINTPTR_MAX", "INTMAX_MIN", "INTMAX_MAX", "UINTMAX_MAX", "INTMAX_C", "UINTMAX_C",
    "PTRDIFF_MIN", "PTRDIFF_MAX", "SIG_ATOMIC_MIN", "SIG_ATOMIC_MAX", "SIZE_MAX", "WCHAR_MIN", "WCHAR_MAX",
    "WINT_MIN", "WINT_MAX", "INTPTR_WIDTH", "UINTPTR_WIDTH", "INTMAX_WIDTH", "UINTMAX_WIDTH", "PTRDIFF_WIDTH",
    "SIG_ATOMIC_WIDTH", "SIZE_WIDTH", "WCHAR_WIDTH", "WINT_WIDTH"};

// <stdint.h>'s numbered names: int8_t, uint_least16_t, int_fast32_t and
// their INT8_MAX, UINT_LEAST16_MAX, INT_FAST32_MIN, INT8_C, INT8_WIDTH.
bool is_stdint_name(std::string_view name)
{
    // The helpers below eat `name` from the front. For uint_least16_t they leave int_least16_t,
    // _least16_t, 16_t and last _t, which matches. A prefix that is not there leaves the name
    // alone.
    const auto strip = [&name](std::string_view prefix) {
        if (name.substr(0, prefix.size()) != prefix)
            return false;
        name.remove_prefix(prefix.size());
        return true;
    };
    // At least one digit is needed, so names without a number, such as intptr_t, are not caught
    // here and stand in the list above. The number itself is not checked: int24_t is refused too.
    const auto digits = [&name] {
        std::size_t n = 0;
        while (n < name.size() && name[n] >= '0' && name[n] <= '9')
            ++n;
        name.remove_prefix(n);
        return n > 0;
    };
    if (name.substr(0, 3) == "int" || name.substr(0, 4) == "uint") {
        strip("u");
        strip("int");
        (void)(strip("_least") || strip("_fast"));
        return digits() && name == "_t";
    }
    strip("U");
    if (!strip("INT"))
        return false;
    (void)(strip("_LEAST") || strip("_FAST"));
    return digits() && (name == "_MIN" || name == "_MAX" || name == "_C" || name == "_WIDTH");
}

// Compares plain ranges, so the locale plays no part and a byte above 0x7F is no letter.
bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A comment line with nothing that ends the comment or seems to open
// another, splices a line or makes a trigraph; controls, and every other byte of a line that is no
// UTF-8, become '?'.
std::string comment_safe(std::string_view line)
{
    // The line is judged as a whole: a single bad byte turns its good multi-byte characters into
    // '?' too.
    const bool utf8 =
        characters_of_text(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size())).bad_offset < 0;
    std::string out;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        const bool printable = (byte >= 0x20 && byte <= 0x7E) || (byte >= 0x80 && utf8);
        const char kept = printable ? c : '?';
        const char before = out.empty() ? '\0' : out.back();
        // Looks at the last byte written, not the last one read, so that replaced bytes count as
        // well: two control characters in a row become "? ?".
        if ((kept == '/' && before == '*') || (kept == '*' && before == '/') || (kept == '?' && before == '?'))
            out += ' ';
        out += kept;
    }
    if (!out.empty() && out.back() == '\\')
        out += ' ';
    return out;
}

void append_hex(std::string& out, std::uint8_t byte)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += "0x";
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

}  // namespace

// False may come after part of the text has gone to the sink, so what the sink then holds is
// incomplete and has to be discarded by the caller.
bool write_c_source(const c_source& source, const byte_sink& sink)
{
    std::string text = "/*\n";
    // The space after the star matters: without it a line starting with '/' would close the
    // comment.
    for (const std::string& line : source.comment)
        text += " * " + comment_safe(line) + "\n";
    text += " */\n";
    const bool header = source.form == c_source_form::header;
    // The code after the arrays may use size_t, which <stddef.h> declares; the arrays alone need
    // only uint8_t.
    const std::string includes = source.code.empty() ? "#include <stdint.h>\n" : "#include <stddef.h>\n#include <stdint.h>\n";
    if (header) {
        // The symbol as it is: symbols that differ only in case get guards
        // that differ too.
        const std::string guard = source.symbol + "_FONTX2_H";
        text += "#ifndef " + guard + "\n#define " + guard + "\n\n" + includes + "\n";
    } else {
        text += "\n" + includes + "\n";
        // In C++ a const object at file level has internal linkage unless it was declared extern
        // before, so these declarations must precede the definitions.
        for (const c_array& array : source.arrays) {
            text += "extern const unsigned long " + array.symbol + "_length;\n";
            text += "extern const uint8_t " + array.symbol + "[" + std::to_string(array.size) + "];\n";
        }
        text += source.declarations + "\n";
    }
    // Empties the buffer even when the sink refuses it, so the result has to be checked at once.
    const auto put = [&sink](std::string& part) {
        const bool taken = sink(std::span(reinterpret_cast<const std::uint8_t*>(part.data()), part.size()));
        part.clear();
        return taken;
    };
    const std::string scope = header ? "static " : "";
    for (std::size_t a = 0; a < source.arrays.size(); ++a) {
        const c_array& array = source.arrays[a];
        const std::string length = std::to_string(array.size);
        if (a > 0)
            text += '\n';
        text += scope + "const unsigned long " + array.symbol + "_length = " + length + "UL;\n";
        text += scope + "const uint8_t " + array.symbol + "[" + length + "] = {\n";
        std::size_t done = 0;
        // Remembers a refusal by the outer sink, in case the array's writer returns true in spite
        // of it.
        bool taken = true;
        // `done` runs on over the pieces, so commas and line ends do not depend on how the bytes
        // are cut. An array of 18 bytes gives lines of 16 and 2, with a comma after the 16th and
        // none after the 18th.
        const byte_sink hex = [&](std::span<const std::uint8_t> bytes) {
            for (const std::uint8_t byte : bytes) {
                text += done % bytes_a_line == 0 ? "    " : " ";
                append_hex(text, byte);
                ++done;
                if (done < array.size)
                    text += ',';
                if (done % bytes_a_line == 0 || done == array.size)
                    text += '\n';
                if (text.size() >= flush_size) {
                    taken = put(text);
                    if (!taken)
                        return false;
                }
            }
            return true;
        };
        // The length was printed before any byte came, so a writer that gives more or fewer bytes
        // would make the text contradict itself.
        if (!array.write_bytes(hex) || !taken || done != array.size)
            return false;
        text += "};\n";
    }
    // Comes after the arrays because it may refer to them, and before the guard's #endif.
    text += source.code;
    if (header)
        text += "\n#endif\n";
    return put(text);
}

bool is_c_symbol(std::string_view name)
{
    // The test for an empty name has to come first, as name[0] is read next.
    if (name.empty() || name.size() > 63 || !is_letter(name[0]) ||
        !std::all_of(name.begin(), name.end(), [](char c) { return is_letter(c) || is_digit(c); }))
        return false;
    // Reserved: a leading underscore before a capital or another underscore,
    // and a double underscore anywhere (C++).
    if (name[0] == '_' && name.size() > 1 && (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z')))
        return false;
    if (name.find("__") != std::string_view::npos)
        return false;
    return std::find(std::begin(keywords), std::end(keywords), name) == std::end(keywords) && !is_stdint_name(name);
}

// "fonts/my-font 16.v2.fnt" gives my_font_16: the folder goes, then all from the first dot, and
// the remaining odd characters become '_'.
std::string c_symbol_of_file(std::string_view file)
{
    const auto slash = file.find_last_of("/\\");
    std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
    // A dot at the very start cuts nothing, or the name would be empty: ".font.h" gives font_h.
    const auto dot = base.find('.');
    if (dot != std::string_view::npos && dot > 0)
        base = base.substr(0, dot);
    std::string name;
    for (const char c : base) {
        const char kept = is_letter(c) || is_digit(c) ? c : '_';
        // Drops leading underscores and joins runs of them, since a double underscore would be
        // reserved. A character of several bytes thus leaves at most one.
        if (kept != '_' || (!name.empty() && name.back() != '_'))
            name += kept;
    }
    if (name.empty())
        name = "font";
    else if (is_digit(name[0]))
        name = "font_" + name;
    if (name.size() > 63)
        name.resize(63);
    // By now only a keyword or a name of the standard headers can fail the test: "int.c" gives
    // int, and so int_font.
    return is_c_symbol(name) ? name : name + "_font";
}
