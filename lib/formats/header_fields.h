#pragma once
// The one form of a file header's table of fields, FONTX2's and BTRON's
// alike: where each field lies, how it is stored, how the report prints it
// and which member of the header's struct holds it. The readers, the writer
// and the reports walk these tables, so a field is stated once.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "image_bytes.h"

// How a field is stored: a little-endian number, widened to 32 bits when read
// (a signed one sign-extended), or bytes as they stand.
enum class field_type { u8, u16, s16, s32, bytes };

// How the report prints a field: not at all, in hexadecimal, in decimal, as
// text to its first zero byte within the field, as text to its first zero
// byte however far past the field that lies, or as a word its value names.
enum class field_print { none, hex, decimal, text, text_on, word };

// The member that holds a bytes field: as many bytes as the field has, the
// longest field (a BTRON name) at most.
inline constexpr std::int64_t max_field_bytes = 24;
using field_bytes = std::array<std::uint8_t, max_field_bytes>;

template <typename header>
struct header_field {
    using header_type = header;
    // The report's label, printed before ": "; an empty one puts the value on
    // the line of the field before, after a blank.
    const char* label;
    std::int64_t offset;  // from the header's first byte
    field_type type;
    field_print print;
    std::int32_t header::*number = nullptr;  // a number's member; none: only printed
    field_bytes header::*bytes = nullptr;    // a bytes field's member; none: they stay in the image
    std::int64_t size = 0;                   // a bytes field's length
};

// The bytes a field takes in the file.
template <typename header>
constexpr std::int64_t field_size(const header_field<header>& field)
{
    switch (field.type) {
    case field_type::u8:
        return 1;
    case field_type::u16:
    case field_type::s16:
        return 2;
    case field_type::s32:
        return 4;
    case field_type::bytes:
        break;
    }
    return field.size;
}

// The field of a table whose label begins with `label`: for the few places
// that address one field.
template <typename header, std::size_t count>
consteval header_field<header> field_named(const std::array<header_field<header>, count>& fields,
                                           const char* label)
{
    for (const header_field<header>& field : fields) {
        std::size_t i = 0;
        while (label[i] != '\0' && label[i] == field.label[i])
            ++i;
        if (label[i] == '\0')
            return field;
    }
    throw "no such field";
}

// A numeric field as stored, widened to 32 bits; bytes past the end of the
// image read as zero.
std::int32_t field_number(std::span<const std::uint8_t> image, std::int64_t offset, field_type type);

// The header at `at` of the image as stored, every field of the table that
// has a member; bytes past the end of the image read as zero. The table is a
// template argument, so each field is read as if written out by hand.
template <const auto& fields>
auto read_header(std::span<const std::uint8_t> image, std::int64_t at)
{
    typename std::remove_cvref_t<decltype(fields[0])>::header_type h;
    [&]<std::size_t... k>(std::index_sequence<k...>) {
        const auto read = [&]<std::size_t i>() {
            constexpr auto& field = fields[i];
            if constexpr (field.number != nullptr)
                h.*field.number = field_number(image, at + field.offset, field.type);
            if constexpr (field.bytes != nullptr)
                for (std::int64_t b = 0; b < field.size; ++b)
                    (h.*field.bytes)[static_cast<std::size_t>(b)] = byte_at(image, at + field.offset + b);
        };
        (read.template operator()<k>(), ...);
    }(std::make_index_sequence<fields.size()>{});
    return h;
}

// Stores every field of the table that has a member into `record`, which the
// caller has sized to hold the header from its first byte.
template <const auto& fields, typename header>
void write_header(std::span<std::uint8_t> record, const header& h)
{
    [&]<std::size_t... k>(std::index_sequence<k...>) {
        const auto write = [&]<std::size_t i>() {
            constexpr auto& field = fields[i];
            const auto at = static_cast<std::size_t>(field.offset);
            if constexpr (field.bytes != nullptr)
                std::copy_n((h.*field.bytes).begin(), field.size, record.begin() + static_cast<std::ptrdiff_t>(at));
            if constexpr (field.number != nullptr) {
                const auto value = static_cast<std::uint32_t>(h.*field.number);
                for (std::int64_t b = 0; b < field_size(field); ++b)
                    record[at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value >> (8 * b));
            }
        };
        (write.template operator()<k>(), ...);
    }(std::make_index_sequence<fields.size()>{});
}

// The report's lines of the header at `at`: a field to a line but for the
// values that continue the line of the field before them. `word` names the
// value of a field printed as a word.
template <typename header, std::size_t count>
void print_header(std::span<const std::uint8_t> image, std::int64_t at,
                  const std::array<header_field<header>, count>& fields,
                  const char* (*word)(std::int32_t value) = nullptr)
{
    for (std::size_t k = 0; k < count; ++k) {
        const header_field<header>& field = fields[k];
        const std::int64_t offset = at + field.offset;
        if (field.print == field_print::none)
            continue;
        if (field.label[0] != '\0')
            std::printf("%s: ", field.label);
        else
            std::fputc(' ', stdout);
        switch (field.print) {
        case field_print::text:
        case field_print::text_on: {
            // The bytes the image holds of it, to the first zero byte.
            const std::int64_t size = static_cast<std::int64_t>(image.size());
            const std::int64_t end = field.print == field_print::text ? std::min(size, offset + field.size) : size;
            if (offset >= 0 && offset < end) {
                const std::uint8_t* first = image.data() + offset;
                const void* zero = std::memchr(first, 0, static_cast<std::size_t>(end - offset));
                const auto length = zero != nullptr ? static_cast<const std::uint8_t*>(zero) - first : end - offset;
                std::fwrite(first, 1, static_cast<std::size_t>(length), stdout);
            }
            break;
        }
        case field_print::hex:
            std::printf("%x", static_cast<unsigned>(field_number(image, offset, field.type)));
            break;
        case field_print::decimal:
            std::printf("%ld", static_cast<long>(field_number(image, offset, field.type)));
            break;
        case field_print::word:
            std::fputs(word(field_number(image, offset, field.type)), stdout);
            break;
        case field_print::none:
            break;
        }
        if (k + 1 == count || fields[k + 1].label[0] != '\0')
            std::fputc('\n', stdout);
    }
}
