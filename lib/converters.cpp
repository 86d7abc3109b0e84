// The two converters: 0 when every file was written, status_failed with
// "failed." after any failure but a usage or option error.
#include <cstdint>
#include <cstdio>

#include "btron_patch.h"
#include "exit_status.h"
#include "file_image.h"
#include "fontx2_make.h"
#include "programs.h"

namespace {

int report(int status)
{
    if (status == status_failed)
        std::printf("failed.\n");
    return status;
}

}  // namespace

int glyphgraft_main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: glyphgraft [fontname]\n");
        return status_failed;
    }
    std::int32_t size = 0;
    file_image fontx2 = load_file(argv[1], 0, &size);
    std::int64_t stored = 0;
    const int status = patch_btron_font(fontx2, &stored);
    // A font of codes from another character set would otherwise seem grafted.
    if (status == 0 && stored == 0)
        std::fprintf(stderr, "glyphgraft: no glyph of %s has a code in the system font; nothing changed\n", argv[1]);
    return report(status);
}

int glyphharvest_main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: glyphharvest [z|h]\n");
        return status_failed;
    }
    switch (argv[1][0]) {
    case 'h':
        return report(make_fontx2_hankaku_font());
    case 'z':
        return report(make_fontx2_zenkaku_font());
    default:
        std::printf("option error\n");
        return status_failed;
    }
}
