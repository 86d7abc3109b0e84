// The two inspectors differ in the format they report; they end with status
// 255 on every run, a complete one included, and share cellscope's usage line
// word for word.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "btron_font.h"
#include "exit_status.h"
#include "file_image.h"
#include "fontx2_font.h"
#include "program_failures.h"
#include "programs.h"

namespace {

struct inspector {
    const char* name;
    bool fontx2;  // refuses a file without the FONTX2 signature
    void (*report)(std::span<const std::uint8_t> image);
    void (*dump)(std::span<const std::uint8_t> image);
};

int inspect(int argc, char** argv, const inspector& format)
{
    if (argc != 2 && argc != 3) {
        std::printf("usage:\tcellscope [filename] [-d]\n");
        return status_failed;
    }
    std::int32_t size = 0;
    font_error why;
    errno = 0;
    const file_image image = load_file(argv[1], 0, &size, &why);
    if (image.empty()) {
        tell_load_failure(format.name, argv[1], why);
        std::printf("fontdata load failure\n");
        return status_failed;
    }
    if (format.fontx2 && !is_fontx2(image)) {
        std::fprintf(stderr, "%s: %s: no FONTX2 signature\n", format.name, argv[1]);
        std::printf("not fontx2 data\n");
        return status_failed;
    }
    // A dump runs to megabytes; let it leave in large blocks.
    static char out[1 << 16];
    std::setvbuf(stdout, out, _IOFBF, sizeof out);

    format.report(image);
    if (argc == 3 && std::strcmp(argv[2], "-d") == 0)
        format.dump(image);
    return status_failed;
}

}  // namespace

int cellscope_main(int argc, char** argv)
{
    return run_program_body("cellscope", "", status_failed, [&] {
        return inspect(argc, argv, {"cellscope", true, disp_fontx2_font_info, dump_fontx2_font});
    });
}

int gridscope_main(int argc, char** argv)
{
    return run_program_body("gridscope", "", status_failed, [&] {
        return inspect(argc, argv, {"gridscope", false, disp_btron_font_info, dump_btron_font});
    });
}
