#!/usr/bin/env python3
"""Byte-for-byte record of what glyphport prints, writes and exits with over
many fonts and options, to prove that a change left its behaviour as it was.

    bench/check_glyphport.py save DIR GLYPHPORT      record with that program
    bench/check_glyphport.py compare DIR GLYPHPORT   run again and compare

Fonts: the samples, tests/fonts, ../shared/fonts where it is, and the Debian
bitmap and outline fonts that are installed. Each run keeps its status, its
standard error (with the run's folder taken out) and checksums of its
standard output and of the file it wrote. A compare made in another copy of
the tree than the record runs the record's runs alone, with its paths: fonts
installed since the record are not in it."""

import concurrent.futures
import glob
import hashlib
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent


def fonts(shared_root=None):
    """The fonts of the runs; those of ../shared beside shared_root where it
    is given (the tree a record was made in), else beside this tree."""
    patterns = ["samples/*.fnt", "samples/*.btron", "tests/fonts/fontx2/*"]
    shared = ["../shared/fonts/*/*.fnt", "../shared/fonts/*/*.FNT", "../shared/fonts/btron/*.btron"]
    found = [p for pattern in patterns for p in sorted(glob.glob(str(ROOT / pattern)))]
    found += [p for pattern in shared for p in sorted(glob.glob(os.path.join(shared_root or str(ROOT), pattern)))]
    for pattern in ["/usr/share/fonts/X11/misc/*.pcf.gz", "/usr/share/fonts/X11/jmk/*.pcf.gz"]:
        found += sorted(glob.glob(pattern))
    return [f for f in found if os.path.isfile(f)]


OUTLINE = ["/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
           "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf",
           "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf"]

UI_TEXT = "Temp 25℃ 設定 OK ｱｲｳ ①¥~\\ Grüße"


def cases(shared_root=None):
    out = []
    for f in fonts(shared_root):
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


# The tree the record was made in, where it is another: the paths of this
# one are written as that one's in what a run prints and writes.
RENAME = {}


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
        content = written.read_bytes()
        for here, there in RENAME.items():
            content = content.replace(here.encode(), there.encode())
        lines.append("file: %s %s" % (written.name, hashlib.sha256(content).hexdigest()))
        written.unlink()
    folder.rmdir()
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("save", "compare"):
        sys.exit(__doc__)
    mode, record, program = sys.argv[1], pathlib.Path(sys.argv[2]), os.path.realpath(sys.argv[3])
    before = (record / "runs.txt").read_text().split("args: ") if mode == "compare" else []
    # A record made in another copy of the tree names its fonts there; runs
    # of fonts installed since are not in it and are left out.
    root, recorded_root = str(ROOT), str(ROOT)
    if before:
        first = before[1].split(" ", 1)[0]
        recorded_root = first[:first.rfind("/samples/")] if "/samples/" in first else root
    all_cases = cases(recorded_root)
    if before:
        recorded = {b.split("\n", 1)[0] for b in before[1:]}
        all_cases = [c for c in all_cases if " ".join(c).replace(root, recorded_root) in recorded]
        if recorded_root != root:
            RENAME[root] = recorded_root
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        results = list(pool.map(lambda item: run(program, work, *item), enumerate(all_cases)))
    if mode == "save":
        record.mkdir(parents=True, exist_ok=True)
        (record / "runs.txt").write_text("".join(results))
        print("saved: %d runs" % len(results))
        return
    now = "".join(results).replace(root, recorded_root).split("args: ")
    if before == now:
        print("same: all %d runs print, write and exit as recorded" % len(results))
        return
    by_args = {b.split("\n", 1)[0]: b for b in before[1:]}
    differ = [(by_args[n.split("\n", 1)[0]], n) for n in now[1:] if by_args[n.split("\n", 1)[0]] != n]
    if not differ:
        print("same: the %d runs of the record's fonts that are here print, write and exit as recorded"
              % len(results))
        return
    for b, n in differ[:10]:
        print("--- recorded\nargs: " + b + "+++ now\nargs: " + n)
    print("different: %d of %d runs (counts %d and %d)" % (len(differ), len(results), len(before) - 1, len(now) - 1))
    sys.exit(1)


if __name__ == "__main__":
    main()
