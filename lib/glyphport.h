#pragma once

// glyphport [options] INPUT OUTPUT: converts a font of any format it reads
// into FONTX2 or BDF. The whole program; its main only starts the platform.
int glyphport_main(int argc, char** argv);
