#include "pending_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform.h"

pending_file::~pending_file()
{
    if (stream != nullptr)
        std::fclose(stream);
    if (!committed && !temp.empty())
        remove_file(temp);
    unwatch_temp_file(watch_slot);
}

bool open_pending_file(pending_file& file, const char* target)
{
    if (target == nullptr || *target == '\0' || file.stream != nullptr)
        return false;
    // A directory, FIFO or device of that name is never replaced, nor a file
    // that could not have been written in place.
    if (kind_of_file(target) == file_kind::other || !may_replace_file(target))
        return false;
    // A link to the font is kept, and the font it points to replaced.
    file.target = file_behind(target);
    if (file.target.empty() || kind_of_file(file.target.c_str()) == file_kind::other ||
        !may_replace_file(file.target.c_str()))
        return false;
    // Records are small; the file goes out in a few large writes. The buffer
    // comes first: a run short of memory fails before it creates a file.
    constexpr std::size_t buffer_size = 1 << 16;
    file.buffer = std::make_unique<char[]>(buffer_size);
    {
        // No signal comes between creating the file and watching it.
        const exit_signal_guard held;
        file.stream = create_temp_file(file.target, file.temp);
        if (file.stream != nullptr)
            file.watch_slot = watch_temp_file(file.temp.c_str());
    }
    if (file.stream == nullptr || file.watch_slot < 0)
        return false;
    std::setvbuf(file.stream, file.buffer.get(), _IOFBF, buffer_size);
    return true;
}

font_error write_failure(const char* shown, const char* target)
{
    return {font_failure::cannot_write, write_failure_reason(target), {}, shown};
}

std::string write_failure_reason(const char* target)
{
    if (errno != 0)
        return std::strerror(errno);
    const file_kind kind = kind_of_file(target);
    if (kind == file_kind::other)
        return "not a regular file";
    if (kind == file_kind::regular && !may_replace_file(target))
        return "it is read-only";
    return "";
}

bool write_pending_file(pending_file& file, std::span<const std::uint8_t> bytes)
{
    if (file.stream == nullptr)
        return false;
    return bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file.stream) == 1;
}

bool close_pending_file(pending_file& file)
{
    if (file.stream == nullptr)
        return false;
    const bool written = std::fflush(file.stream) == 0 && std::ferror(file.stream) == 0 && sync_file(file.stream);
    const bool closed = std::fclose(file.stream) == 0;
    file.stream = nullptr;
    file.closed = written && closed;
    return file.closed;
}

bool commit_pending_file(pending_file& file)
{
    pending_file* const files[] = {&file};
    return commit_pending_files(files);
}

namespace {

// An old target kept under a second name while a group of renames runs.
struct kept_file {
    std::string name;  // empty: there was no old target
    ~kept_file()
    {
        if (!name.empty())
            remove_file(name);
    }
};

// Puts back the old targets of the files before `failed`, whose renames
// succeeded, and that of `failed` itself when it had been moved aside. A
// kept file that cannot be put back stays under its second name rather than
// be lost.
void undo_renames(std::span<pending_file* const> files, std::span<kept_file> kept, std::size_t failed)
{
    if (!kept[failed].name.empty() && kind_of_file(files[failed]->target.c_str()) == file_kind::missing) {
        rename_file(kept[failed].name, files[failed]->target);
        kept[failed].name.clear();
    }
    for (std::size_t i = failed; i-- > 0;) {
        files[i]->committed = false;
        if (kept[i].name.empty()) {
            remove_file(files[i]->target);
            continue;
        }
        rename_file(kept[i].name, files[i]->target);
        kept[i].name.clear();
    }
}

}  // namespace

bool commit_pending_files(std::span<pending_file* const> files)
{
    for (const pending_file* file : files) {
        if (!file->closed || file->committed)
            return false;
    }
    const exit_signal_guard held;
    // The last rename replaces its target or fails whole, so only the
    // targets before it need keeping.
    std::vector<kept_file> kept(files.size());
    for (std::size_t i = 0; i + 1 < files.size(); ++i) {
        if (kind_of_file(files[i]->target.c_str()) != file_kind::missing &&
            !keep_old_file(files[i]->target, kept[i].name))
            return false;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!rename_file(files[i]->temp, files[i]->target)) {
            undo_renames(files, kept, i);
            return false;
        }
        files[i]->committed = true;
    }
    // The new names are durable only once their directories are.
    for (const pending_file* file : files)
        sync_directory_of(file->target);
    return true;
}

namespace {

// What earlier runs left of a target's files. An old target that a run moved
// aside (where there are no hard links) and was killed before its new file
// took the name is put back; every other left file goes.
void clear_left_files(const std::string& target)
{
    for (const left_file& left : find_left_files(target)) {
        if (left.kept && kind_of_file(target.c_str()) == file_kind::missing && rename_file(left.name, target)) {
            sync_directory_of(target);
            continue;
        }
        remove_left_file(left.name);
    }
}

}  // namespace

bool lock_targets(replace_lock& lock, std::span<const char* const> targets, int wait_seconds)
{
    std::vector<std::string> behind;
    for (const char* name : targets) {
        std::string target = file_behind(name);
        if (!target.empty() && std::find(behind.begin(), behind.end(), target) == behind.end())
            behind.push_back(std::move(target));
    }
    std::sort(behind.begin(), behind.end());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
    for (const std::string& target : behind) {
        file_turn& turn = lock.turns.emplace_back();
        // Asked again at short steps: no timer signal comes into the run.
        lock_state state = take_file_turn(target, turn);
        if (state == lock_state::busy) {
            // The one line the run adds: the run fails when the wait runs out.
            std::fprintf(stderr, "%s: waiting for another run that writes %s (%d seconds at most)\n", lock.program,
                         target.c_str(), wait_seconds);
            while (state == lock_state::busy && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                state = take_file_turn(target, turn);
            }
            if (state == lock_state::busy)
                return false;
        }
        if (state == lock_state::held)
            clear_left_files(target);
    }
    return true;
}
