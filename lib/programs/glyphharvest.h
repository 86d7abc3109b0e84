#pragma once

// Write FONTX2 files from the system fonts in the current directory: the
// full-width "jpnzn16x.qlt", or the half-width "jpnhn16x.qlt" and
// "jpnhn19x.qlt". Each file appears only once it is complete; on failure no
// output file is created or changed. 0 on success, status_failed otherwise.
int make_fontx2_zenkaku_font();
int make_fontx2_hankaku_font();

inline constexpr char zenkaku_fontx2_name[] = "jpnzn16x.qlt";
inline constexpr char hankaku16_fontx2_name[] = "jpnhn16x.qlt";
inline constexpr char hankaku19_fontx2_name[] = "jpnhn19x.qlt";
