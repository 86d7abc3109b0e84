#!/usr/bin/env python3
"""Byte-for-byte record of what glyphport prints, writes and exits with over
many fonts and options, to prove that a change left its behaviour as it was.

    bench/check_glyphport.py save DIR GLYPHPORT      record with that program
    bench/check_glyphport.py compare DIR GLYPHPORT   run again and compare

Fonts: the samples, tests/fonts, ../shared/fonts where it is, and the Debian
bitmap and outline fonts that are installed. Each run keeps its status, its
standard error (with the run's folder taken out) and checksums of its
standard output and of the file it wrote."""

import concurrent.futures
import glob
import hashlib
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent


def fonts():
    patterns = ["samples/*.fnt", "samples/*.btron", "tests/fonts/fontx2/*", "../shared/fonts/*/*.fnt",
                "../shared/fonts/*/*.FNT", "../shared/fonts/btron/*.btron"]
    found = [p for pattern in patterns for p in sorted(glob.glob(str(ROOT / pattern)))]
    for pattern in ["/usr/share/fonts/X11/misc/*.pcf.gz", "/usr/share/fonts/X11/jmk/*.pcf.gz"]:
        found += sorted(glob.glob(pattern))
    return [f for f in found if os.path.isfile(f)]


OUTLINE = ["/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
           "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf",
           "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf"]

UI_TEXT = "Temp 25℃ 設定 OK ｱｲｳ ①¥~\\ Grüße"


def cases():
    out = []
    for f in fonts():
        out += [
            [f, "OUT.fnt"],
            ["-v", "--to", "bdf", f, "OUT"],
            ["--half", f, "OUT.bdf"],
            ["-v", "--full", "--codes", "unicode", f, "OUT.fnt"],
            ["--encoding", "unicode", f, "OUT.bdf"],
            ["-v", "--text", UI_TEXT, f, "OUT.fnt"],
            ["--half", "--text", "A¥~\\", f, "OUT.h"],
            ["--range", "3021-3030", "--scale", "1", f, "OUT.png"],
            ["--compact", "--range", "2421-2473", "--labels", "unicode", f, "OUT.png"],
            ["--bold", "--cell", "9x17", f, "OUT.c"],
        ]
    for f in OUTLINE:
        if not os.path.isfile(f):
            continue
        for size in ["8", "12", "16", "24"]:
            out += [
                ["-v", "--size", size, f, "OUT.fnt"],
                ["--size", size, "--half", f, "OUT.bdf"],
                ["-v", "--size", size, "--codes", "unicode", "--text", UI_TEXT, f, "OUT.fnt"],
                ["--size", size, "--bold", "--hinting", "font", "--range", "2131-2140", f, "OUT.h"],
                ["--size", size, "--text", "電車開閉", "--scale", "3", f, "OUT.png"],
            ]
    first = fonts()[0]
    out += [["--help"], ["--version"], ["--size", "0", "x.ttf", "OUT.fnt"], ["--symbol", "INT8_MAX", first, "OUT.h"],
            [first], ["--to", "png", first, "-"], ["--nonsense", first, "OUT.fnt"]]
    return out


def run(program, work, index, args):
    folder = pathlib.Path(work) / str(index)
    folder.mkdir()
    # Output names are relative to the run's folder, so that what a run
    # prints of them is the same in every run.
    done = subprocess.run([program] + args, cwd=folder, capture_output=True, stdin=subprocess.DEVNULL)
    lines = ["args: " + " ".join(args), "status: %d" % done.returncode]
    stderr = done.stderr.decode("utf-8", "replace")
    lines += ["stderr: " + line for line in stderr.splitlines()]
    lines.append("stdout: " + hashlib.sha256(done.stdout).hexdigest())
    for written in sorted(folder.glob("OUT*")):
        lines.append("file: %s %s" % (written.name, hashlib.sha256(written.read_bytes()).hexdigest()))
        written.unlink()
    folder.rmdir()
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("save", "compare"):
        sys.exit(__doc__)
    mode, record, program = sys.argv[1], pathlib.Path(sys.argv[2]), os.path.realpath(sys.argv[3])
    all_cases = cases()
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        results = list(pool.map(lambda item: run(program, work, *item), enumerate(all_cases)))
    if mode == "save":
        record.mkdir(parents=True, exist_ok=True)
        (record / "runs.txt").write_text("".join(results))
        print("saved: %d runs" % len(results))
        return
    before = (record / "runs.txt").read_text().split("args: ")
    now = "".join(results).split("args: ")
    if before == now:
        print("same: all %d runs print, write and exit as recorded" % len(results))
        return
    differ = [(b, n) for b, n in zip(before, now) if b != n]
    for b, n in differ[:10]:
        print("--- recorded\nargs: " + b + "+++ now\nargs: " + n)
    print("different: %d of %d runs (counts %d and %d)" % (len(differ), len(results), len(before) - 1, len(now) - 1))
    sys.exit(1)


if __name__ == "__main__":
    main()
