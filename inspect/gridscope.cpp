// gridscope FILE [-d]: prints a BTRON font's font header and image header, and
// with -d every glyph of the 94 x 94 JIS plane that it holds. Ends with status
// 255 on every run; its usage line is cellscope's, word for word.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "btron_font.h"
#include "exit_status.h"
#include "file_image.h"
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
    static char out[1 << 16];
    std::setvbuf(stdout, out, _IOFBF, sizeof out);

    disp_btron_font_info(image);
    if (argc == 3 && std::strcmp(argv[2], "-d") == 0)
        dump_btron_font(image);
    return status_failed;
}
