// cellscope FILE [-d]: prints a FONTX2 font's header and CodeTable, and with
// -d every glyph. Ends with status 255 on every run, a complete one included.
#include "platform.h"
#include "programs.h"

int main(int argc, char** argv)
{
    start_program(argc, argv);
    return cellscope_main(argc, argv);
}
