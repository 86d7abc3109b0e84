// glyphgraft FONTX2FILE: copies every glyph of a FONTX2 font into the BTRON
// system font of its kind in the current directory and rewrites that font.
#include "platform.h"
#include "programs.h"

int main(int argc, char** argv)
{
    start_program(argc, argv);
    return glyphgraft_main(argc, argv);
}
