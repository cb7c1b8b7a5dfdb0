#!/bin/sh
# Printing benchmark: Folvet's headless print to its built-in PDF printer against the
# usual text-to-PDF tools, side by side on the same generated inputs.
#
#   1. 5 MB of ASCII text (80,000 lines of 20-120 characters with tabs):
#      folvet /A4Port /Hide FILE /Print /Quit   vs   enscript -M A4 + ps2pdf
#   2. 1 MB of Shift-JIS Japanese text:
#      folvet /A4Port /Hide FILE /Print /Quit   vs   paps --encoding=SHIFT_JIS + ps2pdf
#   3. Both again through the CUPS filters, run directly as a CUPS server runs them
#      (job user title copies options file, PDF on standard output): Folvet's folvettopdf
#      vs CUPS's own texttopdf (cups-filters), which gets the Japanese file in UTF-8, the
#      only encoding it reads.
#
# For each: wall time and peak memory (/usr/bin/time), pages and size of the PDF, whether
# pdftotext reads text out of it, whether the Japanese words come back ("ja"), and how
# its fonts are embedded (pdffonts).
#   4. The ASCII file through both filters again, RUNS times each in turn (folvettopdf on
#      one layout thread, on two, and texttopdf): median wall time and median processor
#      time (user + system), which a busy machine disturbs less than the wall time.
# Usage: bench/print_bench.sh [BUILD_DIR] [RUNS]   (default: build 5; needs the folvet
# and folvettopdf targets)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${BUILD_DIR:-build}}
RUNS=${2:-5}
folvet="$(pwd)/$BUILD_DIR/folvet/folvet"
[ -x "$folvet" ] || { echo "build the folvet target first ($folvet)" >&2; exit 2; }
filter="$(pwd)/$BUILD_DIR/folvet/folvettopdf"
texttopdf=/usr/lib/cups/filter/texttopdf
[ -x "$filter" ] || { echo "build the folvettopdf target first ($filter)" >&2; exit 2; }
[ -x "$texttopdf" ] || { echo "missing $texttopdf (cups-filters; scripts/bootstrap)" >&2; exit 2; }
for tool in enscript paps ps2pdf pdfinfo pdftotext pdffonts; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/bootstrap)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/folvet-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/folvet" "$work/reg" "$work/tmp"

# Inputs, the same on every run (awk's generator with a fixed seed).
awk 'BEGIN { srand(7); for (i = 0; i < 80000; i++) { n = 20 + int(rand() * 101); s = "";
       while (length(s) < n) { w = int(rand() * 9) + 1;
         s = s substr("abcdefghijklmnopqrstuvwxyz0123456789", int(rand() * 28) + 1, w);
         s = s (rand() < 0.15 ? "\t" : " ") }
       print substr(s, 1, n) } }' >"$work/ascii.txt"
# Japanese: UTF-8 lines turned into Shift-JIS until about 1 MB.
awk 'BEGIN { srand(11);
       split("日本語 文書 印刷 出力 設定 行数 桁数 段組 余白 表示 見出し フッター ページ 番号 ファイル 名前 常駐 監視 フォルダー テキスト", w, " ");
       for (i = 0; i < 23000; i++) { s = sprintf("%05d ", i); n = 3 + int(rand() * 8);
         for (j = 0; j < n; j++) s = s w[int(rand() * 20) + 1] (rand() < 0.2 ? "、" : "");
         print s "。" } }' >"$work/utf8.txt"
iconv -f UTF-8 -t CP932 "$work/utf8.txt" >"$work/sjis.txt"

. bench/timed_run.sh
measure() {  # label, output pdf, command...
    timed_run "$@" || return 0
    pdftotext "$pdf" "$work/text" 2>/dev/null || : >"$work/text"
    chars=$(wc -m <"$work/text")
    ja=$(grep -c '印刷' "$work/text" || true)
    subset=$(pdffonts "$pdf" 2>/dev/null | awk 'NR > 2 { printf "%s(emb %s, sub %s) ", $1, $(NF-4), $(NF-3) }')
    printf '%-34s %8.2f s %7d KB peak %6s pages %10d bytes %9d chars %6s ja  %s\n' \
        "$label" "$secs" "$kb" "$pages" "$size" "$chars" "$ja" "$subset"
}

folvet_print() {  # input: prints it into $work/folvet, a fresh file each time
    rm -f "$work"/folvet/*.pdf
    measure "folvet /A4Port (PDF printer)" "$work/folvet/$(basename "$1").pdf" \
        env -u DISPLAY -u WAYLAND_DISPLAY REGISTRY_HOME="$work/reg" FOLVET_PDF_DIR="$work/folvet" \
        "$folvet" /A4Port /Hide "$1" /Print /Quit
}

echo "ASCII $(wc -c <"$work/ascii.txt") bytes, $(wc -l <"$work/ascii.txt") lines"
folvet_print "$work/ascii.txt"
measure "enscript -M A4 + ps2pdf" "$work/enscript.pdf" \
    sh -c "enscript -q -M A4 -p '$work/enscript.ps' '$work/ascii.txt' && ps2pdf '$work/enscript.ps' '$work/enscript.pdf'"

echo "Shift-JIS $(wc -c <"$work/sjis.txt") bytes, $(wc -l <"$work/sjis.txt") lines"
folvet_print "$work/sjis.txt"
measure "paps --encoding=SHIFT_JIS + ps2pdf" "$work/paps.pdf" \
    sh -c "paps --encoding=SHIFT_JIS '$work/sjis.txt' >'$work/paps.ps' && ps2pdf '$work/paps.ps' '$work/paps.pdf'"

# A CUPS filter as the server runs it: no display, no home, the job's temporary folder.
run_filter() {  # label, filter, input, output pdf
    measure "$1" "$4" sh -c "exec env -i PATH=/usr/bin:/bin TMPDIR='$work/tmp' '$2' 1 bench '$(basename "$3")' 1 '' '$3' >'$4'"
}
echo "CUPS filters, ASCII"
run_filter "folvettopdf (A4Port)" "$filter" "$work/ascii.txt" "$work/folvettopdf-ascii.pdf"
run_filter "texttopdf" "$texttopdf" "$work/ascii.txt" "$work/texttopdf-ascii.pdf"
echo "CUPS filters, Japanese (folvettopdf: Shift-JIS; texttopdf: the same text in UTF-8)"
run_filter "folvettopdf (A4Port)" "$filter" "$work/sjis.txt" "$work/folvettopdf-ja.pdf"
run_filter "texttopdf" "$texttopdf" "$work/utf8.txt" "$work/texttopdf-ja.pdf"

echo "CUPS filters, ASCII, $RUNS runs each in turn (medians)"
: >"$work/filter-runs"
run=0
while [ $run -lt "$RUNS" ]; do
    for which in 1 2 texttopdf; do
        if [ "$which" = texttopdf ]; then
            set -- "$texttopdf"
        else
            set -- env FOLVET_LAYOUT_THREADS=$which "$filter"
        fi
        /usr/bin/time -f "$which %e %U %S" -a -o "$work/filter-runs" \
            env -i PATH=/usr/bin:/bin TMPDIR="$work/tmp" "$@" 1 bench ascii.txt 1 '' "$work/ascii.txt" \
            >"$work/filter-run.pdf" 2>/dev/null || echo "$which: failed"
    done
    run=$((run + 1))
done
for which in 1 2 texttopdf; do
    label="folvettopdf, $which layout thread(s)"
    [ "$which" = texttopdf ] && label=texttopdf
    awk -v w="$which" '$1 == w { print $2, $3 + $4 }' "$work/filter-runs" >"$work/filter-times"
    wall=$(cut -d' ' -f1 "$work/filter-times" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    cpu=$(cut -d' ' -f2 "$work/filter-times" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    printf '%-34s %8.2f s wall %8.2f s user+sys\n' "$label" "$wall" "$cpu"
done
