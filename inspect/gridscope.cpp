// gridscope FILE [-d]: prints a BTRON font's font header and image header, and
// with -d every glyph of the 94 x 94 JIS plane that it holds. Ends with status
// 255 on every run; its usage line is cellscope's, word for word.
#include "platform.h"
#include "programs.h"

int main(int argc, char** argv)
{
    start_program(argc, argv);
    return gridscope_main(argc, argv);
}
