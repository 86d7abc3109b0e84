#pragma once
// Fonts stored gzip-compressed (PCF.gz as Linux systems install them).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

bool is_gzip(std::span<const std::uint8_t> file);

// The file decompressed whole, at most `limit` bytes; empty with `error` set
// when it is damaged or larger.
std::vector<std::uint8_t> gunzip(std::span<const std::uint8_t> file, std::size_t limit, std::string& error);
