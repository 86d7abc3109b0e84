#pragma once

// Every operation of the font library on one image, checked against the
// models of font_models.h: header queries, every transfer both ways, the
// glyph dumps and the reports. The fuzz targets and the tests run the same
// checks; the caller says what a breach does.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace font_checks {

enum class breach_policy {
    abort,   // print the breach and abort, so that a fuzzer keeps the input
    report,  // throw check_failure, for a test to report
};

struct check_failure : std::runtime_error {
    explicit check_failure(const std::string& what) : std::runtime_error(what) {}
};

// A breach of a check: throws check_failure, after lifting any file size
// limit so that nothing that follows is cut by it.
[[noreturn]] void breach(const char* what, const char* file, int line);
// What `policy` makes of a failure: it aborts, or the failure is thrown on.
void apply_policy(const check_failure& failure, breach_policy policy);

#define FONT_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::font_checks::breach(#condition, __FILE__, __LINE__))

// The whole JIS plane, or a sample of codes drawn from the input.
void check_fontx2_font(std::span<const std::uint8_t> data, bool whole_plane, breach_policy policy);
void check_btron_font(std::span<const std::uint8_t> data, bool whole_plane, breach_policy policy);

}  // namespace font_checks
