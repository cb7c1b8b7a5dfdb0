#!/bin/sh
# Peak memory of printing without a window, by file size: `folvet -p -o OUT.pdf FILE` and
# the CUPS filter folvettopdf, each on a text file (Shift-JIS lines with tabs) and a
# binary file (a hex dump) of each size, with wall time, sheets and PDF size. The quiet
# print and the filter read a window of display lines at a time; the goal is at most
# 100 MB peak whatever the size (2 GB included).
# Usage: bench/print_memory.sh [BUILD_DIR] [SIZES_MB...]   (default sizes: 1 100 2048)
# The files (and the PDFs) go to a new folder in $TMPDIR (default /tmp), removed at the
# end; the free space there is checked first.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${BUILD_DIR:-build}}
[ $# -gt 0 ] && shift
sizes=${*:-1 100 2048}
folvet="$(pwd)/$BUILD_DIR/folvet/folvet"
filter="$(pwd)/$BUILD_DIR/folvet/folvettopdf"
for program in "$folvet" "$filter"; do
    [ -x "$program" ] || { echo "missing $program (build the folvet and folvettopdf targets)" >&2; exit 2; }
done
for tool in pdfinfo; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/bootstrap)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/folvet-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/reg" "$work/tmp" "$work/home"
run_env="env -i PATH=/usr/bin:/bin HOME=$work/home TMPDIR=$work/tmp REGISTRY_HOME=$work/reg"

# One megabyte of each kind, repeated to the size asked for.
awk 'BEGIN { srand(5); while (n < 1048576) { s = sprintf("%06d\t", i++); m = 10 + int(rand() * 120);
       while (length(s) < m) s = s substr("abcdefghij 0123456789 ", int(rand() * 20) + 1, 3);
       print s "。日本語"; n += length(s) + 12 } }' | iconv -f UTF-8 -t CP932 | head -c 1048576 >"$work/text-1mb"
head -c 1048576 /dev/urandom >"$work/binary-1mb"

. bench/timed_run.sh
measure() {  # label, pdf, command...
    timed_run "$@" || return 0
    printf '%-36s %9.2f s %8d KB peak %9s sheets %12d bytes\n' "$label" "$secs" "$kb" "$pages" \
        "$size"
    rm -f "$pdf"
}

for mb in $sizes; do
    need=$((mb * 2 * 3))  # the two inputs and their PDFs, with room to spare
    free=$(df -Pm "$work" | awk 'NR == 2 { print $4 }')
    if [ "$free" -lt "$need" ]; then
        echo "$mb MB: skipped, $free MB free in $work (about $need MB needed)"
        continue
    fi
    for kind in text binary; do
        file="$work/$kind-$mb.txt"
        [ "$kind" = binary ] && file="$work/$kind-$mb.bin"
        i=0
        : >"$file"
        while [ "$i" -lt "$mb" ]; do cat "$work/$kind-1mb"; i=$((i + 1)); done >>"$file"
        measure "folvet -p -o, $kind $mb MB" "$work/out.pdf" \
            $run_env "$folvet" -p -o "$work/out.pdf" "$file"
        measure "folvettopdf, $kind $mb MB" "$work/filter.pdf" \
            sh -c "exec env -i PATH=/usr/bin:/bin TMPDIR=$work/tmp '$filter' 1 bench $kind 1 '' '$file' >'$work/filter.pdf'"
        rm -f "$file"
    done
done
