// cellscope FILE [-d]: prints a FONTX2 font's header and CodeTable, and with
// -d every glyph. Ends with status 255 on every run, a complete one included.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "exit_status.h"
#include "file_image.h"
#include "fontx2_font.h"
#include "platform.h"

int main(int argc, char** argv)
{
    start_program(argc, argv);
    if (argc != 2 && argc != 3) {
        std::printf("usage:\tcellscope [filename] [-d]\n");
        return status_failed;
    }
    std::int32_t size = 0;
    const file_image image = load_file(argv[1], 0, &size);
    if (image.empty()) {
        std::printf("fontdata load failure\n");
        return status_failed;
    }
    if (!is_fontx2(image)) {
        std::printf("not fontx2 data\n");
        return status_failed;
    }
    // A dump runs to megabytes; let it leave in large blocks.
    static char out[1 << 16];
    std::setvbuf(stdout, out, _IOFBF, sizeof out);

    disp_fontx2_font_info(image);
    if (argc == 3 && std::strcmp(argv[2], "-d") == 0)
        dump_fontx2_font(image);
    return status_failed;
}
