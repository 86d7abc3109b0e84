// glyphharvest z|h: writes FONTX2 fonts from the BTRON system fonts in the
// current directory: z the full-width "jpnzn16x.qlt", h the half-width
// "jpnhn16x.qlt" and "jpnhn19x.qlt".
#include "platform.h"
#include "programs.h"

int main(int argc, char** argv)
{
    start_program(argc, argv);
    return glyphharvest_main(argc, argv);
}
