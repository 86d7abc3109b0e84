#pragma once
// What both systems' halves of platform share: the watched temporaries and
// the shape of the files a run keeps beside a target. Private to platform.

#include <atomic>
#include <cstddef>
#include <span>
#include <string>

// The watched_temp_files temporary files, read by a signal handler: lock-free slots that
// the handler may look at whenever it runs.
inline constexpr int watch_slots = 8;
extern std::atomic<const char*> watched_temp_files[watch_slots];
static_assert(std::atomic<const char*>::is_always_lock_free);

// Fills `bytes` from the system's random numbers; false when it cannot.
bool random_bytes(std::span<unsigned char> bytes);
// Six letters or digits of them, as mkstemp uses; empty when there are none.
std::string random_suffix();

// Sets the handlers that remove the watched files on the signals that end the
// program (see start_program); the first watch does it.
void catch_exit_signals();

// Every file a run keeps beside a target carries a marker of these programs
// that no person would put into a name: ".NAME.~bft-new-XXXXXX" is a
// temporary file that becomes the target, ".NAME.~bft-old-XXXXXX" an old
// target kept while a group of renames runs. Only names of exactly that shape
// are ever taken for leftovers.
inline constexpr char new_marker[] = "~bft-new-";
inline constexpr char old_marker[] = "~bft-old-";
// ".NAME.~bft-turn": a run's turn at replacing NAME (see file_turn).
inline constexpr char turn_marker[] = "~bft-turn";
inline constexpr std::size_t random_length = 6;

// Which marker `name` carries after `prefix` (".NAME."), followed by exactly
// six letters or digits; null when the name has another shape.
template <typename text>
const char* side_file_marker(const text& name, const text& prefix)
{
    constexpr std::size_t marker_length = sizeof new_marker - 1;
    if (name.size() != prefix.size() + marker_length + random_length || name.compare(0, prefix.size(), prefix) != 0)
        return nullptr;
    const char* found = nullptr;
    for (const char* marker : {new_marker, old_marker}) {
        bool same = true;
        for (std::size_t i = 0; i < marker_length; ++i)
            same = same && name[prefix.size() + i] == static_cast<typename text::value_type>(marker[i]);
        if (same)
            found = marker;
    }
    if (found == nullptr)
        return nullptr;
    for (std::size_t i = prefix.size() + marker_length; i < name.size(); ++i) {
        const auto c = name[i];
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum)
            return nullptr;
    }
    return found;
}
