/*
 * Reads one numeric header field by its stored type, for both read_header and print_header.
 */
#include "header_fields.h"

std::int32_t field_number(std::span<const std::uint8_t> image, std::int64_t offset, field_type type)
{
    switch (type) {
    case field_type::u8:
        return byte_at(image, offset);
    case field_type::u16:
        return u16_at(image, offset);
    case field_type::s16:
        return s16_at(image, offset);
    case field_type::s32:
        return s32_at(image, offset);
    // Bytes have no numeric value and give 0.
    case field_type::bytes:
        break;
    }
    return 0;
}
