#pragma once
// The files glyphport reads and writes: an input read whole, and an output
// that replaces its target only once complete.
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "byte_sink.h"
#include "file_image.h"
#include "font_error.h"
#include "text_characters.h"

// A file read whole, or why it cannot be.
struct loaded_input {
    file_image image;
    font_error error;
};

// The file of that name, or standard input for "-".
loaded_input load_input(const std::string& name);

// The characters of a text file, or of standard input for "-", read a piece
// at a time: its length costs no memory. Empty, with the reason, when it
// cannot be read, is larger than a font may be, is no UTF-8 or holds no
// character to keep.
text_characters read_text_file(const std::string& name, font_error& error);

// Why the output may not be written before anything is read: it is the
// input, or one of the text files, under whatever name (a link to it
// included); nothing when it is none of them.
font_error output_among_inputs(const std::string& output, const std::string& input,
                               const std::vector<std::string>& text_files);

// A file that `write` makes, by its name.
struct output_file {
    std::string name;
    std::function<bool(const byte_sink&)> write;
};

// Writes the files through their `write`, replacing all of them or none:
// each is made beside its target and all are renamed once all are complete.
// One file named "-" is standard output. The name of the file that failed,
// and why: a failed write with the system's reason where there is one (see
// write_failure_reason), or `gave_up` where the writer gave up on its own;
// an empty error for none.
std::pair<std::string, font_error> write_outputs(std::span<const output_file> files, const font_error& gave_up);
