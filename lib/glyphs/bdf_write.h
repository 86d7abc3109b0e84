#pragma once

#include <string>

#include "byte_sink.h"
#include "glyph_set.h"

// The BDF 2.1 text of a glyph set: an XLFD name made from the family name and
// the cell, the charset of the set's coding, and every glyph as one whole cell
// under its code as the set gives it. Empty if the set is inconsistent (no
// cell, an ascent outside the cell, codes not ascending, or bits that are not
// one glyph per code), so nothing half-made is ever written.
std::string bdf_text(const glyph_set& set);

// False for a set bdf_text refuses.
bool bdf_writable(const glyph_set& set);

// The same text through `sink`, in pieces; false, with nothing written, for
// a set bdf_text refuses, and false when the sink fails.
bool write_bdf(const glyph_set& set, const byte_sink& sink);
