#pragma once

// The status of every failed run, and of every run of the inspectors.
inline constexpr int status_failed = 255;
