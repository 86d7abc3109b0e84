#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include "font_error.h"
#include "platform.h"

// A file written under a temporary name beside its target and moved over the
// target only once it is complete, so that a failed run never leaves a target
// truncated or half-written. Destroying a pending file that was not committed
// removes the temporary file, and so does a signal that ends the program
// (see start_program).
struct pending_file {
    std::string target;
    std::string temp;
    std::FILE* stream = nullptr;
    std::unique_ptr<char[]> buffer;  // the stream's, so it outlives the stream
    int watch_slot = -1;
    bool closed = false;  // flushed, synced and closed: ready to commit
    bool committed = false;

    pending_file() = default;
    pending_file(const pending_file&) = delete;
    pending_file& operator=(const pending_file&) = delete;
    ~pending_file();
};

// Creates the temporary file. An existing target keeps its permission bits,
// owner, group and extended attributes (see create_temp_file); a new one gets
// the permission bits that creating it directly would have given.
bool open_pending_file(pending_file& file, const char* target);

// Writes the bytes as one block; true only when all of them were taken.
bool write_pending_file(pending_file& file, std::span<const std::uint8_t> bytes);

// Flushes, syncs and closes the temporary file; any error there is a failure.
bool close_pending_file(pending_file& file);

// Renames the closed temporary file over the target.
bool commit_pending_file(pending_file& file);

// Why writing `target` failed: the system's reason where errno holds one
// (clear it before the write), or why the target was refused before the
// system was asked; empty where neither is known.
std::string write_failure_reason(const char* target);
// A failed write of `target`, about the file as `shown`, with
// write_failure_reason's reason where it has one.
font_error write_failure(const char* shown, const char* target);

// Renames every closed temporary file over its target, all or none: the old
// targets stay reachable under temporary names until the last rename has
// succeeded, and are put back when one fails. The renames run back to back
// with the signals of start_program held, and the directories are synced once
// after them. Only a kill or a crash between two of the renames can still
// leave some targets new and the others old.
bool commit_pending_files(std::span<pending_file* const> files);

// The turns of a run that replaces files (see file_turn), and the program
// that tells on standard error when it waits for one.
struct replace_lock {
    const char* program;
    std::deque<file_turn> turns;  // never moved: each is watched by its name
    explicit replace_lock(const char* name) : program(name) {}
};

// How long a run waits for another run that replaces the same file before it gives up.
inline constexpr int lock_wait_seconds = 60;

// Takes the turns at replacing `targets` (behind their links), in the order
// of their names, so that two runs never wait for each other. A turn that
// another run holds is waited for, with "PROGRAM: waiting for another run
// that writes FILE (N seconds at most)" on standard error, for at most
// `wait_seconds`; false when that ran out. Then clears what earlier runs,
// killed or crashed, left of each target whose turn it holds (see
// find_left_files): no other run is writing those files. An old target that
// such a run had moved aside is put back when its name is free; the other
// files are removed. A target whose directory holds no turn (one the user may
// not write) is neither waited for nor cleared.
bool lock_targets(replace_lock& lock, std::span<const char* const> targets, int wait_seconds = lock_wait_seconds);
