#!/bin/sh
# Runs every example of the README and of the manual pages and compares what
# the programs print with what the example shows, so that no example can
# drift from the programs.
#
#   examples_test.sh SOURCE_DIR PROGRAM_DIR...
#
# The documents are SOURCE_DIR/README.md, the README that is installed with
# the programs (SOURCE_DIR/packaging/README.installed.md) and every
# SOURCE_DIR/man/*.1, so a page or a README section added later is checked
# with no change here.
#
# How an example is written:
# - An example is a literal block whose first line begins with "$ ": in the
#   README an indented or fenced code block, in a page a .Bd -literal display.
#   Other blocks (a command to copy, a name to type) are not run.
# - Each "$ " line is a command; the lines after it, up to the next command or
#   the end of the block, are exactly what it prints, standard output and
#   standard error together. A command followed by no line prints nothing.
# - A line "..." (in a page "\&...") stands for any number of lines, none
#   included, that the example leaves out.
# - The README shows dump rows as printed, blanks at their ends included, and
#   is compared byte for byte. A page cannot show blanks at the end of a line
#   (the renderer drops them), so the blanks that end a printed line are
#   ignored for a page, and the page says so where a dump shows.
# - The examples of one document run in order in one bash session, with the
#   programs on the PATH, so a variable set or a folder entered in one example
#   holds in the next. The README's session starts in a scratch copy of the
#   project's samples/ and tests/fonts/ folders, as from the source tree's
#   root; the session of a page or of the installed README starts in a
#   scratch folder that holds the sample fonts and the FONTX2 fonts of
#   tests/fonts/fontx2/ side by side, as a copy of the installed examples.
set -eu

source_dir=$(cd "$1" && pwd)
shift
path=""
for dir in "$@"; do
    path="$path$(cd "$dir" && pwd):"
done

command -v bash >/dev/null 2>&1 || { echo "bash is not installed"; exit 77; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/examples_test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Writes the literal blocks of a document, each line as "L line" after a
# line "B" that starts the block.
blocks() {
    case $1 in
    *.md)
        awk '
        function flush(   i) {
            while (n > 0 && lines[n] == "")
                n--
            if (n > 0)
                print "B"
            for (i = 1; i <= n; i++)
                print "L " lines[i]
            n = 0
        }
        fenced {
            if ($0 ~ /^ *```/) { fenced = 0; flush(); next }
            lines[++n] = $0
            next
        }
        /^ *```/ { flush(); fenced = 1; next }
        /^    / || (n > 0 && $0 ~ /^ *$/) {
            lines[++n] = substr($0, 5)
            next
        }
        { flush() }
        END { flush() }
        ' "$1"
        ;;
    *)
        awk '
        function unescape(line) {
            gsub(/\\&/, "", line)
            gsub(/\\-/, "-", line)
            gsub(/\\\(aq/, "\047", line)
            gsub(/\\e/, "\\", line)
            return line
        }
        /^\.Bd -literal/ { inside = 1; print "B"; next }
        inside && /^\.Ed/ { inside = 0; next }
        inside && /^\./ { next }
        inside { print "L " unescape($0) }
        ' "$1"
        ;;
    esac
}

# Writes a document's examples as lines "C command", "E expected line" and
# "W" (left-out lines): the blocks whose first line is a command.
extract() {
    blocks "$1" | awk '
    /^B$/ { first = 1; next }
    first { first = 0; skipping = substr($0, 3, 2) != "$ " }
    skipping { next }
    substr($0, 3, 2) == "$ " { print "C " substr($0, 5); next }
    $0 == "L ..." { print "W"; next }
    { print "E " substr($0, 3) }
    '
}

# One bash script for the session: a record separator and the command's
# number before each command, so its output can be told apart.
session_script() {
    awk '
    BEGIN { print "exec 2>&1" }
    /^C / {
        count++
        printf "printf \"\\036%d\\n\"\n", count
        print substr($0, 3)
    }
    ' "$1"
}

# Compares each command's output with its example; prints every mismatch.
compare() {
    awk -v document="$1" -v trim="$2" -v examples="$3" '
    function matches(e, a) {
        if (e > ne)
            return a > na
        if (wild[e]) {
            for (; a <= na + 1; a++)
                if (matches(e + 1, a))
                    return 1
            return 0
        }
        return a <= na && want[e] == got[a] && matches(e + 1, a + 1)
    }
    function check(   i, shown) {
        if (current == 0)
            return
        if (!matches(1, 1)) {
            failed = 1
            printf "%s: the example of \"$ %s\" does not match.\nexpected:\n", document, command[current]
            for (i = 1; i <= ne; i++)
                printf "  |%s\n", wild[i] ? "..." : want[i]
            printf "printed:\n"
            for (i = 1; i <= na && i <= 60; i++)
                printf "  |%s\n", got[i]
            if (na > 60)
                printf "  (%d more lines)\n", na - 60
        }
    }
    BEGIN {
        count = 0
        while ((getline line < examples) > 0) {
            if (line ~ /^C /) {
                count++
                command[count] = substr(line, 3)
                nwant[count] = 0
            } else if (line == "W") {
                wanted[count, ++nwant[count]] = ""
                wildcard[count, nwant[count]] = 1
            } else if (line ~ /^E /) {
                wanted[count, ++nwant[count]] = substr(line, 3)
                wildcard[count, nwant[count]] = 0
            }
        }
    }
    /^\036[0-9]+$/ {
        check()
        current = substr($0, 2) + 0
        ne = nwant[current]
        for (i = 1; i <= ne; i++) {
            want[i] = wanted[current, i]
            wild[i] = wildcard[current, i]
        }
        na = 0
        next
    }
    {
        line = $0
        if (trim)
            sub(/ +$/, "", line)
        got[++na] = line
    }
    END {
        check()
        if (current != count) {
            printf "%s: the session stopped after command %d of %d\n", document, current, count
            failed = 1
        }
        exit failed
    }
    ' "$4"
}

status=0
checked=0
for document in "$source_dir/README.md" "$source_dir/packaging/README.installed.md" "$source_dir"/man/*.1; do
    [ -f "$document" ] || continue
    name=${document#"$source_dir"/}
    work=$scratch/$(echo "$name" | tr '/.' '__')
    mkdir -p "$work/run"
    extract "$document" >"$work/examples"
    grep -q '^C ' "$work/examples" || continue
    if [ "$name" = README.md ]; then
        mkdir -p "$work/run/tests"
        cp -R "$source_dir/samples" "$work/run/samples"
        cp -R "$source_dir/tests/fonts" "$work/run/tests/fonts"
    else
        cp "$source_dir"/samples/*.fnt "$source_dir"/samples/*.btron "$source_dir"/tests/fonts/fontx2/* "$work/run/"
    fi
    case $document in
    *.md) trim=0 ;;
    *) trim=1 ;;
    esac
    chmod -R u+w "$work/run"
    session_script "$work/examples" >"$work/session.bash"
    (cd "$work/run" && PATH="$path$PATH" LC_ALL=C.UTF-8 bash "$work/session.bash" </dev/null >"$work/printed") || true
    if compare "$name" "$trim" "$work/examples" "$work/printed"; then
        checked=$((checked + $(grep -c '^C ' "$work/examples")))
    else
        status=1
    fi
done
[ "$status" -eq 0 ] || { echo "FAIL: examples do not match what the programs print"; exit 1; }
echo "ran $checked example commands; each printed what its example shows"
