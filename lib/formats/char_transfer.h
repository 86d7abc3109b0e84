#pragma once

// Direction of a glyph transfer between a caller's buffer and a font image.
inline constexpr int CHAR_STORE = 0;  // buffer -> image
inline constexpr int CHAR_LOAD = 1;   // image -> buffer
