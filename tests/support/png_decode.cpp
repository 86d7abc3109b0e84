/*
 * Checks the signature and IHDR by hand, takes the bit depth and colour type from there, then has
 * libpng expand the picture to RGB and keeps one channel as grey.
 */
#include "png_decode.h"

#include <png.h>

#include <cstring>

decoded_png decode_png(const std::vector<std::uint8_t>& file)
{
    decoded_png result;
    // The header's own fields, straight from the bytes: signature, IHDR length
    // and type, width, height, bit depth, colour type.
    if (file.size() < 26 || png_sig_cmp(file.data(), 0, 8) != 0 || std::memcmp(file.data() + 12, "IHDR", 4) != 0) {
        result.error = "no PNG header";
        return result;
    }
    result.bit_depth = file[24];
    result.color_type = file[25];

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        result.error = image.message;
        return result;
    }
    // Set before the buffer is sized, because PNG_IMAGE_SIZE depends on the format: three bytes a
    // pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        result.error = image.message;
        png_image_free(&image);
        return result;
    }
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.grey.resize(rgb.size() / 3);
    for (std::size_t i = 0; i < result.grey.size(); ++i) {
        result.grey[i] = rgb[3 * i];
        result.all_grey = result.all_grey && rgb[3 * i + 1] == rgb[3 * i] && rgb[3 * i + 2] == rgb[3 * i];
    }
    // Set last, so every early return leaves ok false with the error filled in.
    result.ok = true;
    return result;
}
