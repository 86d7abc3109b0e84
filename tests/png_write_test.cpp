/*
 * Sends small grey pictures through the encoder and back through decode_png, checking both the
 * pixels and the form they were stored in. picture_of builds the input from a list of greys, so
 * the greys alone decide the expected depth and colour type. The refusal tests spoil a picture, or
 * the description of one drawn in bands, and expect an empty result or false.
 */
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "png_decode.h"
#include "png_write.h"

namespace {

constexpr int grey_type = 0;
constexpr int palette_type = 3;

// A picture of 13 x 5 pixels (rows that end inside a byte at every depth)
// cycling through the given greys.
grey_image picture_of(const std::vector<std::uint8_t>& greys)
{
    grey_image image;
    image.width = 13;
    image.height = 5;
    // For row r and column c the index is 92r + 7c modulo the number of greys. With seventeen
    // greys that equals 7(r + c) mod 17, and r + c runs from 0 to 16, so each grey appears, one of
    // them in the last pixel alone.
    for (std::size_t i = 0; i < 13 * 5; ++i)
        image.pixels.push_back(greys[(i * 7 + i / 13) % greys.size()]);
    return image;
}

TEST(EncodePng, StoresEachPictureInItsSmallestFormAndDecodesToTheSamePixels)
{
    std::vector<std::uint8_t> many_greys;
    for (int grey = 0; grey < 256; ++grey)
        many_greys.push_back(static_cast<std::uint8_t>(grey));
    struct sample {
        const char* what;
        std::vector<std::uint8_t> greys;
        int bit_depth;
        int color_type;
    };
    // Without a palette a grey must be a level of its depth: a multiple of 0x55 at 2 bits, of 0x11
    // at 4. 0xC0 is neither, so its row expects a palette; seventeen greys overflow a 4-bit
    // palette.
    const sample samples[] = {
        {"black and white", {0, 255}, 1, grey_type},
        {"one grey", {0x80}, 1, palette_type},
        {"the 2-bit grey levels", {0, 0x55, 0xAA, 0xFF}, 2, grey_type},
        {"a glyph sheet's greys", {0x00, 0xC0, 0xE0, 0xFF}, 2, palette_type},
        {"the 4-bit grey levels", {0x00, 0x11, 0x77, 0xEE, 0xFF}, 4, grey_type},
        {"sixteen odd greys", {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31}, 4, palette_type},
        {"seventeen odd greys", {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33}, 8, grey_type},
        {"many greys", many_greys, 8, grey_type},
    };
    for (const sample& s : samples) {
        SCOPED_TRACE(s.what);
        const grey_image image = picture_of(s.greys);
        const decoded_png png = decode_png(encode_png(image));
        ASSERT_TRUE(png.ok) << png.error;
        EXPECT_EQ(png.bit_depth, s.bit_depth);
        EXPECT_EQ(png.color_type, s.color_type);
        EXPECT_EQ(png.width, image.width);
        EXPECT_EQ(png.height, image.height);
        EXPECT_TRUE(png.all_grey);
        EXPECT_EQ(png.grey, image.pixels);
    }
}

TEST(EncodePng, RefusesAPictureWhosePixelsDoNotMatchItsSize)
{
    grey_image image = picture_of({0, 255});
    image.pixels.pop_back();
    EXPECT_TRUE(encode_png(image).empty());
    EXPECT_TRUE(encode_png(grey_image{}).empty());
    image = picture_of({0, 255});
    // -13 times -5 is 65, the number of pixels held, so a check of the product alone would accept
    // this picture.
    image.width = -13;
    image.height = -5;
    EXPECT_TRUE(encode_png(image).empty());
}

// A picture drawn in bands is refused when it shows a grey it did not
// declare, and when the sink fails; nothing that decodes is made of either.
TEST(EncodePng, BandsRefuseAGreyNotDeclaredAndAFailingSink)
{
    const grey_image image = picture_of({0, 0x55, 0xAA, 0xFF});
    grey_bands bands;
    bands.width = image.width;
    bands.height = image.height;
    bands.band_height = 2;
    bands.greys[0] = bands.greys[0x55] = bands.greys[0xFF] = true;  // not 0xAA
    // Five rows in bands of two leave one row over, so the loop goes by band.height and not by 2.
    bands.draw = [&image](int top, pixel_rows& band) {
        for (int y = 0; y < band.height; ++y)
            pack_greys(band, y, image.pixels.data() + (top + y) * image.width);
    };
    std::vector<std::uint8_t> file;
    EXPECT_FALSE(write_png(bands, append_to(file)));
    EXPECT_FALSE(decode_png(file).ok);

    bands.greys[0xAA] = true;
    // The sink takes two pieces and fails on the third; a count of exactly 3 shows that nothing is
    // sent after the failure.
    int calls = 0;
    EXPECT_FALSE(write_png(bands, [&calls](std::span<const std::uint8_t>) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
    file.clear();
    ASSERT_TRUE(write_png(bands, append_to(file)));
    EXPECT_EQ(decode_png(file).grey, image.pixels);
}

}  // namespace
