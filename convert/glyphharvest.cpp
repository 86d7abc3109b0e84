// glyphharvest z|h: writes FONTX2 fonts from the BTRON system fonts in the
// current directory: z the full-width "jpnzn16x.qlt", h the half-width
// "jpnhn16x.qlt" and "jpnhn19x.qlt".
#include <cstdio>

#include "fontx2_make.h"
#include "exit_status.h"
#include "platform.h"

int main(int argc, char** argv)
{
    start_program(argc, argv);
    if (argc < 2) {
        std::printf("usage: glyphharvest [z|h]\n");
        return status_failed;
    }
    int status = status_failed;
    switch (argv[1][0]) {
    case 'h':
        status = make_fontx2_hankaku_font();
        break;
    case 'z':
        status = make_fontx2_zenkaku_font();
        break;
    default:
        std::printf("option error\n");
        return status_failed;
    }
    if (status == status_failed)
        std::printf("failed.\n");
    return status;
}
