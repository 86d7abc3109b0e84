#pragma once

// What the standard library leaves to the operating system: file names, the
// console, signals, and replacing a file in one step. Everything else is the
// same on every platform.
//
// File names are byte strings. POSIX systems get them unchanged. Windows opens
// them by their Unicode spelling: a name that is valid UTF-8 (every name taken
// from the command line, which is read wide and kept as UTF-8) is decoded as
// UTF-8, any other name (the system fonts' Shift_JIS names) as code page 932.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class file_kind { missing, regular, other };

// Prepares a program's run: standard input, output and error move bytes unchanged
// (messages end in LF alone, as on POSIX systems), and on Windows the arguments are
// replaced by the UTF-8 form of the wide command line.
// On POSIX systems a write beyond the file-size limit fails instead of ending
// the program, and every other signal whose default action ends the program
// (an interrupt, a hang-up, a termination, SIGQUIT, SIGPIPE, a CPU limit, a
// timer, the user and real-time signals, a crash) first removes the
// temporary files that are watched (see watch_temp_file), then ends the
// program as the signal would have; the handlers are set when the first
// temporary file is watched.
void start_program(int& argc, char**& argv);

std::FILE* open_file(const char* name, const char* mode);

// Opens an existing regular file, or a link to one, for reading. Null for
// anything else, found without blocking: a FIFO or device under the name
// could otherwise stall the run. A link that file_behind would refuse is
// refused here too.
std::FILE* open_regular_file(const char* name);

// What the name denotes, following symbolic links.
file_kind kind_of_file(const char* name);

// What tells one file from every other, the same for each of its names (its
// links, hard or symbolic, included); empty where the name denotes no file.
// A null name asks about standard input.
std::string file_identity(const char* name);

// True for a directory (behind any links), for messages that say so.
bool is_directory(const char* name);

// The file that writing `name` would change: a symbolic link's final target,
// so that replacing it leaves the link in place; a dangling link's target is
// the file to create. Elsewhere the name itself. Empty when a link may not be
// followed: a loop, or a link in a sticky world-writable directory whose owner
// is neither this user nor the directory's owner (the kernel's own rule for
// such links, which renaming over the target would otherwise get round).
std::string file_behind(const char* name);

// False for an existing file whose mode lets nobody write it, whoever runs
// the program, and for one that this user may not write: replacing it by
// renaming would get round the protection that writing it in place respects.
bool may_replace_file(const char* name);

// Creates a new, empty file beside `target` for writing, under a random name
// ".NAME.~bft-new-XXXXXX" (a marker of these programs and six letters or
// digits), and stores its name in `temp`; null on failure. It gets the
// permission bits of an existing target, or those a file created directly
// under the target's name would get. It also gets an existing target's owner
// and group, as far as this user may give them, and its extended attributes
// (access control lists included); a failure there other than a refusal of
// permission fails the whole call.
std::FILE* create_temp_file(const std::string& target, std::string& temp);

// Makes the flushed contents of the stream durable.
bool sync_file(std::FILE* stream);

// Moves `from` over `to` in one step. The new name is durable only once
// sync_directory_of has synced the directory that holds it.
bool rename_file(const std::string& from, const std::string& to);
void sync_directory_of(const std::string& name);

// Gives the existing file `target` a second name beside it,
// ".NAME.~bft-old-XXXXXX", so that it can be put back after `target` was replaced.
// Where the file system has no hard links the file is moved to that name.
bool keep_old_file(const std::string& target, std::string& kept);

void remove_file(const std::string& name);

// A run's turn at replacing a file: taken before the run reads what it
// changes and held until the file is replaced, so that no two runs replace
// one file at once, and the holder knows that no other run writes a
// temporary file of that name. Runs that replace other files, in the same
// directory too, do not wait for each other. The turn is a file beside the
// target, ".NAME.~bft-turn", that only a user who may write the directory
// can make or hold (on POSIX systems an empty file with the directory's write
// bits and no read bits, under a write lock; on Windows a file open for no
// one else and deleted when closed): a user who may only read the directory
// cannot keep a writer waiting. A kill or a crash gives the turn up.
struct file_turn {
    std::intptr_t handle = -1;
    std::string name;  // the turn file's
    int watch_slot = -1;
    bool held = false;

    file_turn() = default;
    file_turn(const file_turn&) = delete;  // watched by its name's address
    file_turn& operator=(const file_turn&) = delete;
    ~file_turn();  // gives the turn up, removing its file
};

// Whether this run got the turn; `unavailable` where the directory holds no
// turn (one this user may not write, say), which leaves the run without one.
enum class lock_state { held, busy, unavailable };

// Asks once for the turn at replacing `target`, without waiting; `turn` is
// one that holds nothing yet.
lock_state take_file_turn(const std::string& target, file_turn& turn);

// A file that a run, killed or crashed, could have left beside a target.
struct left_file {
    std::string name;
    bool kept = false;  // an old target (see keep_old_file), not a temporary file
};

// The files beside `target` whose names have exactly the shape of those that
// create_temp_file and keep_old_file give it, and that are plain files of
// this user. Only a run that holds the target's turn may act on them.
std::vector<left_file> find_left_files(const std::string& target);

// Removes such a file unless a run that still writes it holds it.
void remove_left_file(const std::string& name);

// Temporary files that the signals of start_program remove. At most a few
// are watched at once; watch_temp_file gives -1 when no slot is free. The
// name must stay valid until unwatched.
int watch_temp_file(const char* name);
void unwatch_temp_file(int slot);

// Holds back those signals for the life of the guard, so that a group of
// steps is made whole before one can end the program.
struct exit_signal_guard {
    exit_signal_guard();
    ~exit_signal_guard();
    exit_signal_guard(const exit_signal_guard&) = delete;
    exit_signal_guard& operator=(const exit_signal_guard&) = delete;
};
