/*
 * Counts the memory FreeType holds for one font against a fixed limit, so that a request past it
 * fails. The allocation callbacks find their counter through the user pointer and keep each
 * block's size in a head in front of it, which lets a free or a resize adjust the count. A
 * budget_share charges the reader's own bytes to the same counter. The library is created on those
 * callbacks and closed while the counter still exists.
 */
#include "freetype_library.h"

#include <cstdlib>
#include <cstring>

#include FT_MODULE_H

namespace {

// Each block carries its size in front, kept aligned for any type.
constexpr std::size_t block_head = alignof(std::max_align_t) > sizeof(std::size_t) ? alignof(std::max_align_t)
                                                                                     : sizeof(std::size_t);

freetype_memory& owner(FT_Memory memory)
{
    return *static_cast<freetype_memory*>(memory->user);
}

bool take(freetype_memory& library, std::size_t size)
{
    // Subtracting cannot wrap, since used never passes budget; adding size to used could, for a
    // huge request.
    if (size > library.budget - library.used) {
        library.exceeded = true;
        return false;
    }
    library.used += size;
    return true;
}

std::size_t& size_of_block(void* block)
{
    return *reinterpret_cast<std::size_t*>(static_cast<unsigned char*>(block) - block_head);
}

void* budget_alloc(FT_Memory memory, long size)
{
    freetype_memory& library = owner(memory);
    if (size <= 0 || !take(library, static_cast<std::size_t>(size)))
        return nullptr;
    auto* head = static_cast<unsigned char*>(std::malloc(block_head + static_cast<std::size_t>(size)));
    if (head == nullptr) {
        library.used -= static_cast<std::size_t>(size);
        return nullptr;
    }
    void* block = head + block_head;
    size_of_block(block) = static_cast<std::size_t>(size);
    return block;
}

void budget_free(FT_Memory memory, void* block)
{
    if (block == nullptr)
        return;
    owner(memory).used -= size_of_block(block);
    std::free(static_cast<unsigned char*>(block) - block_head);
}

// The old size comes from the block's head, not from FreeType's argument. Growth is charged before
// realloc and a shrink credited only after it succeeds: going from 100 to 150 bytes takes 50
// first, and a failure gives those 50 back while the old block stays valid.
void* budget_realloc(FT_Memory memory, long, long new_size, void* block)
{
    if (block == nullptr)
        return budget_alloc(memory, new_size);
    freetype_memory& library = owner(memory);
    const std::size_t old_size = size_of_block(block);
    const auto size = static_cast<std::size_t>(new_size > 0 ? new_size : 0);
    if (size > old_size && !take(library, size - old_size))
        return nullptr;
    auto* head = static_cast<unsigned char*>(std::realloc(static_cast<unsigned char*>(block) - block_head,
                                                          block_head + size));
    if (head == nullptr) {
        if (size > old_size)
            library.used -= size - old_size;
        return nullptr;
    }
    if (size < old_size)
        library.used -= old_size - size;
    void* moved = head + block_head;
    size_of_block(moved) = size;
    return moved;
}

}  // namespace

std::size_t freetype_budget(std::size_t input_size)
{
    // A file of 1 MiB gets 64 + 16 = 80 MiB.
    return (std::size_t{64} << 20) + 16 * input_size;
}

bool budget_share::take(std::size_t size)
{
    // The :: reaches the free function, which this member's name hides.
    if (!::take(*memory, size))
        return false;
    held += size;
    return true;
}

budget_share::~budget_share()
{
    memory->used -= held;
}

freetype_memory::freetype_memory(std::size_t limit) : budget(limit)
{
    // The callbacks come back to this object through its address, so it must stay in place while
    // FreeType uses the record.
    record.user = this;
    record.alloc = budget_alloc;
    record.free = budget_free;
    record.realloc = budget_realloc;
}

freetype_library::freetype_library(std::size_t limit) : memory(limit)
{
    if (FT_New_Library(&memory.record, &library) != 0) {
        library = nullptr;
        return;
    }
    // As FT_Init_FreeType sets a library up.
    FT_Add_Default_Modules(library);
    FT_Set_Default_Properties(library);
}

freetype_library::~freetype_library()
{
    // This runs before the memory member is destroyed, so the blocks freed here still find their
    // counter.
    if (library != nullptr)
        FT_Done_Library(library);
}

font_error exceeded_error(const freetype_memory& memory)
{
    return {font_failure::memory_exceeded, std::to_string(memory.budget >> 20)};
}

std::string freetype_error_text(FT_Error error)
{
#undef FTERRORS_H_
// FreeType's error header is included again inside this function, its guard undefined first, and
// these macros turn its list into a switch that returns each text. A code outside the list falls
// through to the number below.
#define FT_ERRORDEF(e, v, s) \
    case v:                  \
        return s;
#define FT_ERROR_START_LIST switch (error) {
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
    return "error " + std::to_string(error);
}
