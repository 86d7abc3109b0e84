// glyphport [options] INPUT OUTPUT: converts any font it reads into FONTX2 or BDF.
#include "programs.h"
#include "platform.h"

int main(int argc, char** argv)
{
    start_program(argc, argv);
    return glyphport_main(argc, argv);
}
