/*
 * Reads the inputs of a run and writes its outputs, where the name "-" stands for a standard
 * stream. Inputs are checked to be regular files before they are opened, so that a missing file
 * and a directory get different errors. Named outputs go through pending files: all targets are
 * locked, every file is written and closed, and one commit at the end puts them in place. Errors
 * come back as values, and where several failures follow each other the first is kept.
 */
#include "glyphport_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "pending_file.h"
#include "platform.h"

loaded_input load_input(const std::string& name)
{
    font_error why;
    loaded_input out;
    if (name == "-") {
        out.image = load_standard_input(&why);
        // Set in advance for both sources and cleared below once the image holds any bytes, so an
        // empty image is what decides failure.
        out.error.failure = font_failure::empty_standard_input;
    } else {
        const file_kind kind = kind_of_file(name.c_str());
        if (kind != file_kind::regular) {
            out.error.failure = kind == file_kind::missing ? font_failure::no_such_file : font_failure::not_regular_file;
            return out;
        }
        std::int32_t size = 0;
        out.image = load_file(name.c_str(), 0, &size, &why);
        out.error.failure = font_failure::unreadable;
    }
    // Only the size and memory failures of the loader replace the general error set above.
    if (!out.image.empty())
        out.error = {};
    else if (why.failure == font_failure::file_too_large || why.failure == font_failure::out_of_memory)
        out.error = why;  // else in glyphport's own words
    return out;
}

namespace {

// Lets a unique_ptr close the file on each early return. A unique_ptr holding null calls no
// deleter, so standard input, kept out of it, stays open.
struct stream_closer {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};

}  // namespace

text_characters read_text_file(const std::string& name, font_error& error)
{
    error = {};
    const bool standard_input = name == "-";
    if (!standard_input) {
        const file_kind kind = kind_of_file(name.c_str());
        if (kind != file_kind::regular) {
            error.failure = kind == file_kind::missing ? font_failure::no_such_file : font_failure::not_regular_file;
            return {};
        }
    }
    errno = 0;
    const std::unique_ptr<std::FILE, stream_closer> opened(standard_input ? nullptr : open_file(name.c_str(), "rb"));
    std::FILE* const stream = standard_input ? stdin : opened.get();
    if (stream == nullptr) {
        error = {font_failure::unreadable, {}};
        return {};
    }
    text_reader reader;
    std::vector<std::uint8_t> piece(std::size_t{1} << 16);
    std::size_t length = 0;
    for (;;) {
        const std::size_t got = std::fread(piece.data(), 1, piece.size(), stream);
        length += got;
        read_text(reader, std::span(piece).first(got));
        // Checked after each piece of 65536 bytes, so an endless stream is given up soon after it
        // passes the limit.
        if (length > max_font_file_size) {
            error = too_large_file();
            return {};
        }
        // A short read means the end or an error, and ferror below tells which. A file of exactly
        // 65536 bytes takes a second round that reads 0.
        if (got < piece.size())
            break;
    }
    if (std::ferror(stream)) {
        error.failure = font_failure::unreadable;
        return {};
    }
    text_characters text = text_read(reader);
    // Asked first, since an empty input also has no characters and would get the last error
    // instead. An empty named file does get that one.
    if (length == 0 && standard_input)
        error.failure = font_failure::empty_standard_input;
    else if (text.bad_offset >= 0)
        error = {font_failure::text_not_utf8, std::to_string(text.bad_offset)};
    else if (text.characters.empty())
        error.failure = font_failure::no_character_to_keep;
    return error ? text_characters{} : text;
}

font_error output_among_inputs(const std::string& output, const std::string& input,
                               const std::vector<std::string>& text_files)
{
    if (output == "-")
        return {};
    const std::string written = file_identity(output.c_str());
    // Without an identity there is nothing to compare. Going on would make an input that has none
    // either look like the output.
    if (written.empty())
        return {};
    const auto same = [&](const std::string& name) {
        return file_identity(name == "-" ? nullptr : name.c_str()) == written;
    };
    if (same(input))
        return {font_failure::output_is_input, input == "-" ? "the standard input" : "the input " + input};
    for (const std::string& name : text_files)
        if (same(name))
            return {font_failure::output_is_input, "the text file " + name};
    return {};
}

namespace {

// Standard output takes the bytes as they come and is flushed at the end.
font_error write_standard_output(const std::function<bool(const byte_sink&)>& write, const font_error& gave_up)
{
    font_error failed;
    // Cleared so that a value left by an earlier call is not given as the reason of this failure.
    errno = 0;
    // Taken where the write failed, before anything else can set errno.
    const auto fail = [&] {
        if (!failed)
            failed = {font_failure::cannot_write, errno != 0 ? std::strerror(errno) : ""};
        return false;
    };
    const byte_sink out = [&](std::span<const std::uint8_t> bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() || fail();
    };
    const bool written = write(out);
    // Buffered bytes may fail only here, after the writer has reported success.
    if (!failed && std::fflush(stdout) != 0)
        fail();
    if (written && !failed)
        return {};
    // A system failure explains a writer that stopped, so it goes before the writer's own reason.
    return failed ? failed : gave_up ? gave_up : font_error{font_failure::cannot_write, {}};
}

}  // namespace

std::pair<std::string, font_error> write_outputs(std::span<const output_file> files, const font_error& gave_up)
{
    if (files.size() == 1 && files[0].name == "-")
        return {files[0].name, write_standard_output(files[0].write, gave_up)};
    std::string name;
    font_error failed;
    errno = 0;
    const auto fail = [&](const std::string& file) {
        if (!failed) {
            name = file;
            failed = {font_failure::cannot_write, write_failure_reason(file.c_str())};
        }
        return false;
    };
    // Taken before any pending file is opened, and held until the function returns, so the commit
    // happens under it too.
    replace_lock lock("glyphport");
    std::vector<const char*> targets;
    for (const output_file& file : files)
        targets.push_back(file.name.c_str());
    if (!lock_targets(lock, targets))
        return {files[0].name, {font_failure::cannot_write, "another run that writes it kept its turn"}};
    std::vector<pending_file> pending(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        errno = 0;
        if (!open_pending_file(pending[i], files[i].name.c_str())) {
            fail(files[i].name);
            return {name, failed};
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const byte_sink out = [&](std::span<const std::uint8_t> bytes) {
            return write_pending_file(pending[i], bytes) || fail(files[i].name);
        };
        // The sink has filled `failed` if a write went wrong; if it is still empty, the writer
        // stopped by itself.
        if (!files[i].write(out))
            return {files[i].name, failed ? failed : gave_up ? gave_up : font_error{font_failure::cannot_write, {}}};
        if (!close_pending_file(pending[i])) {
            fail(files[i].name);
            return {name, failed};
        }
    }
    std::vector<pending_file*> all;
    for (pending_file& file : pending)
        all.push_back(&file);
    // Reached only when each file is written and closed. A failed commit is reported under the
    // first file's name.
    if (!commit_pending_files(all))
        fail(files[0].name);
    return {name, failed};
}
