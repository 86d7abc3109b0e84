#pragma once
// A FreeType library of our own, whose every allocation counts against a
// budget that grows with the input: a small font that declares huge glyphs
// fails with a clear reason instead of taking the machine's memory.
#include <cstddef>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYSTEM_H

#include "font_error.h"

// What FreeType may hold for a font of `input_size` bytes: far more than
// any real font needs (its glyphs' bitmaps are no larger than their text),
// in proportion to it.
std::size_t freetype_budget(std::size_t input_size);

// An FT_Memory that counts what FreeType holds and refuses what would pass
// the budget.
struct freetype_memory {
    FT_MemoryRec_ record{};
    std::size_t budget = 0;
    std::size_t used = 0;
    bool exceeded = false;  // an allocation was refused for the budget

    explicit freetype_memory(std::size_t limit);
    freetype_memory(const freetype_memory&) = delete;
    freetype_memory& operator=(const freetype_memory&) = delete;
};

// Bytes the reader holds beside FreeType's (copies of glyphs, whose number
// and size the font declares), counted against the same budget while the
// share lives.
struct budget_share {
    freetype_memory* memory = nullptr;
    std::size_t held = 0;

    explicit budget_share(freetype_memory& counted) : memory(&counted) {}
    budget_share(const budget_share&) = delete;
    budget_share& operator=(const budget_share&) = delete;
    ~budget_share();
    // False, with the budget marked exceeded, where `size` more would pass it.
    bool take(std::size_t size);
};

struct freetype_library {
    freetype_memory memory;
    FT_Library library = nullptr;  // null when FreeType could not start

    explicit freetype_library(std::size_t limit);
    ~freetype_library();
    freetype_library(const freetype_library&) = delete;
    freetype_library& operator=(const freetype_library&) = delete;
};

// The failure of a read that ran out of the budget.
font_error exceeded_error(const freetype_memory& memory);

// FreeType's own words for an error code.
std::string freetype_error_text(FT_Error error);
