#pragma once

// Runs a built program as a child process and captures what it prints.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "font_builders.h"

struct run_result {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;  // standard output, byte for byte
};

struct run_options {
    std::filesystem::path cwd;           // empty: the test's own
    std::int64_t file_size_limit = -1;   // RLIMIT_FSIZE in bytes; -1: none. SIGXFSZ keeps its
                                         // default action: the program must ignore it itself
};

run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const run_options& options = {});

// A run of a program that speaks on standard error too.
struct full_run_result {
    int status = -1;
    std::string out;
    std::string err;
};
// Runs the program in `cwd` with standard input from `input` (empty: /dev/null).
full_run_result run_program_in(const std::filesystem::path& cwd, const std::string& program,
                               const std::vector<std::string>& args, const std::string& input = "");

// What glyphgraft and glyphharvest give: nothing printed and 0, or the one
// line of their failure and 255.
inline const run_result converter_success{0, ""};
inline const run_result converter_failure{255, "failed.\n"};

// Both the output and the status, each failure told with `what`.
void expect_run(const run_result& actual, const run_result& expected, const std::string& what);

// A fresh directory, removed with everything in it at the end of the test.
// In memory (/dev/shm, where there is one) for runs by the thousand, each of
// which syncs its files.
enum class scratch_place { temp, memory };
struct scratch_dir {
    std::filesystem::path path;
    explicit scratch_dir(scratch_place place = scratch_place::temp);
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

// The working directory changed to `dir` while this lives.
struct cwd_guard {
    std::filesystem::path saved = std::filesystem::current_path();
    explicit cwd_guard(const std::filesystem::path& dir) { std::filesystem::current_path(dir); }
    ~cwd_guard() { std::filesystem::current_path(saved); }
    cwd_guard(const cwd_guard&) = delete;
    cwd_guard& operator=(const cwd_guard&) = delete;
};

// A directory with both sample system fonts (blank cells in the full-width
// one, so that a graft changes it), a FONTX2 font and old outputs: what every
// converter reads and writes.
struct converter_dir {
    scratch_dir dir;
    converter_dir();
};

// Whether the programs run under AddressSanitizer, whose shadow memory needs
// more address space than a `ulimit -v` of a run leaves.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
inline constexpr bool address_sanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool address_sanitizer = false;
#endif

// Every glyph an inspector (cellscope or gridscope) dumps of a font with -d,
// as the dump heads and draws it, by code.
std::map<std::uint32_t, std::string> dumped_glyphs(const std::string& inspector, const std::filesystem::path& font);

// Runs a program with `dir` as its working directory.
run_result run_in(const scratch_dir& dir, const std::string& program, const std::vector<std::string>& args,
                  std::int64_t file_size_limit = -1);

// A pipe that a thread fills with `content` and then closes, for a program
// or the library to read by `name` ("/dev/fd/N"), as a shell's process
// substitution hands it. Only the read end passes to a child process.
struct feeding_pipe {
    std::string name;
    explicit feeding_pipe(const bytes& content);
    ~feeding_pipe();
    feeding_pipe(const feeding_pipe&) = delete;
    feeding_pipe& operator=(const feeding_pipe&) = delete;

private:
    int read_end = -1;
    std::thread writer;
};

// Starts a program in `dir`, its output thrown away, for a test that runs
// several at once or signals one; wait_for gives its status as run_result
// tells it.
pid_t start_in(const scratch_dir& dir, const std::string& program, const std::vector<std::string>& args);
// The same, its standard error written to the file `err`.
pid_t start_logged_in(const scratch_dir& dir, const std::string& program, const std::vector<std::string>& args,
                      const std::string& err);
int wait_for(pid_t pid);

// The unprivileged user and group of the tests that need a second user.
inline constexpr unsigned nobody_id = 65534;

// Runs a program in `dir` as user and group nobody through setpriv, with
// `groups` (comma-separated ids) as its only supplementary groups. Status -1
// where that cannot be done here: not root, no setpriv, or the program out of
// that user's reach.
run_result run_as_nobody(const scratch_dir& dir, const std::string& program, const std::vector<std::string>& args,
                         const std::string& groups = "");

// Runs a program in `dir` under strace with faults injected, each of
// `injects` being strace's "SYSCALL:error=EIO:when=2" or
// "SYSCALL:signal=SIGTERM:when=1". Status -1 where strace is missing.
run_result run_injected(const scratch_dir& dir, const std::vector<std::string>& injects, const std::string& program,
                        const std::vector<std::string>& args);

bytes read_file(const std::filesystem::path& path);
// A file's permission bits with the set-id and sticky bits, or -1 where it
// cannot be examined; and setting them, false where that fails.
int mode_of(const std::filesystem::path& path);
bool set_mode(const std::filesystem::path& path, int mode);
void write_file(const std::filesystem::path& path, const bytes& content);
// Names of the entries of a directory, sorted.
std::vector<std::string> list_dir(const std::filesystem::path& path);
// Every entry of a directory with its content; a subdirectory shows as
// "name/", anything else that is no regular file (a FIFO, a link to a
// device) as "name|", unread.
std::map<std::string, bytes> snapshot(const std::filesystem::path& dir);

// Offset of the first byte in which two files differ, -1 when they are equal.
std::int64_t first_difference(const bytes& a, const bytes& b);

// The cell a glyphport clip warning says holds every glyph, as "WxH";
// empty where it names none.
std::string hinted_cell(const std::string& err);

// A file of samples/, by name.
std::string sample_path(const std::string& name);
bytes read_sample(const std::string& name);

// The system fonts' Shift_JIS byte names, spelled out here on their own.
inline const std::string zenkaku_system_font = "\x8a\xee\x96\x7b\x96\xbe\x92\xa9.000";
inline const std::string hankaku_system_font = "\x8a\xee\x96\x7b\x89\x70\x90\x94.000";

// Paths of the programs under test, set by the build.
inline const std::string cellscope_path = CELLSCOPE_PATH;
inline const std::string gridscope_path = GRIDSCOPE_PATH;
inline const std::string glyphgraft_path = GLYPHGRAFT_PATH;
inline const std::string glyphharvest_path = GLYPHHARVEST_PATH;
inline const std::string glyphport_path = GLYPHPORT_PATH;
