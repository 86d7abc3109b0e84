/*
 * Draws random suffixes for file names and keeps the table of temporary files that exit signals
 * remove.
 */
#include "platform.h"

#include <atomic>
#include <utility>

#include "platform_side_files.h"

std::atomic<const char*> watched_temp_files[watch_slots];

std::string random_suffix()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[random_length] = {};
    if (!random_bytes(random))
        return {};
    std::string suffix;
    // The terminating null is not counted: of 62 characters, byte 61 gives 9 and byte 62 wraps to
    // A.
    for (const unsigned char r : random)
        suffix += letters[r % (sizeof letters - 1)];
    return suffix;
}

int watch_temp_file(const char* name)
{
    catch_exit_signals();
    for (int i = 0; i < watch_slots; ++i) {
        // Set anew for each slot, since a failed exchange overwrites it with the name found there.
        const char* empty = nullptr;
        if (watched_temp_files[i].compare_exchange_strong(empty, name))
            return i;
    }
    return -1;
}

void unwatch_temp_file(int slot)
{
    // Lets the -1 of a failed watch pass harmlessly.
    if (slot >= 0 && slot < watch_slots)
        watched_temp_files[slot].store(nullptr);
}
