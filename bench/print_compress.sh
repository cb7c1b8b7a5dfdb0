#!/bin/sh
# Printing at the cost of compression: prints 100 MB of ASCII text and 100 MB of
# Shift-JIS Japanese text with `folvet /A4Port /Hide FILE /Print /Quit` to the built-in
# PDF printer (wall and processor time, peak memory, pages, PDF size), then times zlib
# alone on the same page contents (bench_page_deflate: one thread, one reused stream,
# zlib level 6 and the writer's own level, libdeflate's 3) and gives the ratio of
# Folvet's whole print to zlib level 6.
# Goal: the whole print at most 1.2 x single-threaded zlib level 6 on the same pages.
# Usage: bench/print_compress.sh [BUILD_DIR] [MB] [RUNS]
#        (default: build 100 3; needs the folvet and bench_page_deflate targets)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${BUILD_DIR:-build}}
MB=${2:-100}
RUNS=${3:-3}
folvet="$(pwd)/$BUILD_DIR/folvet/folvet"
deflate="$(pwd)/$BUILD_DIR/bench/bench_page_deflate"
for p in "$folvet" "$deflate"; do
    [ -x "$p" ] || { echo "build the folvet and bench_page_deflate targets first ($p)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/folvet-compress.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/pdf" "$work/reg"

# The generators of print_bench.sh, run longer.
awk -v lines=$((MB * 14300)) 'BEGIN { srand(7); for (i = 0; i < lines; i++) { n = 20 + int(rand() * 101); s = "";
       while (length(s) < n) { w = int(rand() * 9) + 1;
         s = s substr("abcdefghijklmnopqrstuvwxyz0123456789", int(rand() * 28) + 1, w);
         s = s (rand() < 0.15 ? "\t" : " ") }
       print substr(s, 1, n) } }' >"$work/ascii.txt"
awk -v lines=$((MB * 21300)) 'BEGIN { srand(11);
       split("日本語 文書 印刷 出力 設定 行数 桁数 段組 余白 表示 見出し フッター ページ 番号 ファイル 名前 常駐 監視 フォルダー テキスト", w, " ");
       for (i = 0; i < lines; i++) { s = sprintf("%05d ", i); n = 3 + int(rand() * 8);
         for (j = 0; j < n; j++) s = s w[int(rand() * 20) + 1] (rand() < 0.2 ? "、" : "");
         print s "。" } }' | iconv -f UTF-8 -t CP932 >"$work/sjis.txt"
sync

for input in ascii sjis; do
    file="$work/$input.txt"
    pdf="$work/pdf/$input.txt.pdf"
    echo "$input: $(wc -c <"$file") bytes"
    : >"$work/runs"
    run=0
    while [ $run -lt "$RUNS" ]; do
        rm -f "$work"/pdf/*
        /usr/bin/time -f "%e %U %S %M" -o "$work/time" \
            env -u DISPLAY -u WAYLAND_DISPLAY REGISTRY_HOME="$work/reg" FOLVET_PDF_DIR="$work/pdf" \
            "$folvet" /A4Port /Hide "$file" /Print /Quit >/dev/null 2>&1
        cat "$work/time" >>"$work/runs"
        run=$((run + 1))
    done
    # Median wall time and its run's processor time and peak.
    set -- $(sort -n "$work/runs" | awk -v n="$RUNS" 'NR == int((n + 1) / 2) { print $1, $2 + $3, $4 }')
    wall=$1 cpu=$2 peak=$3
    pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
    size=$(wc -c <"$pdf")
    printf '  folvet: %.2f s wall (median of %d), %.2f s cpu, %d MB peak, %s pages, %d bytes\n' \
        "$wall" "$RUNS" "$cpu" $((peak / 1024)) "$pages" "$size"
    "$deflate" "$pdf" 6 ld3 --runs 3 >"$work/zlib"
    sed 's/^/  zlib alone: /' "$work/zlib"
    set -- $(awk '/^level 6:/ { print $3, $6 }' "$work/zlib")
    awk -v w="$wall" -v c="$cpu" -v zw="$1" -v zc="$2" 'BEGIN {
        printf "  ratio to zlib level 6: wall %.2f, cpu %.2f\n", w / zw, c / zc }'
done
