// glyphgraft FONTX2FILE: copies every glyph of a FONTX2 font into the BTRON
// system font of its kind in the current directory and rewrites that font.
#include <cstdint>
#include <cstdio>

#include "btron_patch.h"
#include "exit_status.h"
#include "file_image.h"
#include "platform.h"

int main(int argc, char** argv)
{
    start_program(argc, argv);
    if (argc < 2) {
        std::printf("usage: glyphgraft [fontname]\n");
        return status_failed;
    }
    std::int32_t size = 0;
    file_image fontx2 = load_file(argv[1], 0, &size);
    const int status = patch_btron_font(fontx2);
    if (status == status_failed)
        std::printf("failed.\n");
    return status;
}
