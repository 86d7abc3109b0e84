#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <memory>
#include <string>

// A file written under a temporary name beside its target and moved over the
// target only once it is complete, so that a failed run never leaves a target
// truncated or half-written. Destroying a pending file that was not committed
// removes the temporary file.
struct pending_file {
    std::string target;
    std::string temp;
    std::FILE* stream = nullptr;
    std::unique_ptr<char[]> buffer;  // the stream's, so it outlives the stream
    bool closed = false;  // flushed, synced and closed: ready to commit
    bool committed = false;

    pending_file() = default;
    pending_file(const pending_file&) = delete;
    pending_file& operator=(const pending_file&) = delete;
    ~pending_file();
};

// Creates the temporary file. An existing target keeps its permission bits;
// a new one gets those that creating it directly would have given.
bool open_pending_file(pending_file& file, const char* target);

// Writes the bytes as one block; true only when all of them were taken.
bool write_pending_file(pending_file& file, std::span<const std::uint8_t> bytes);

// Flushes, syncs and closes the temporary file; any error there is a failure.
bool close_pending_file(pending_file& file);

// Renames the closed temporary file over the target.
bool commit_pending_file(pending_file& file);
