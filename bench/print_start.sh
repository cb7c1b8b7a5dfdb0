#!/bin/sh
# Start-up of a quiet print: a one-line text file printed by
#   1. folvet -p -o OUT.pdf FILE        (the PDF to a path)
#   2. folvet -p FILE                   (the set's printer: the built-in PDF printer)
#   3. folvettopdf, run directly as a CUPS server runs it
# each timed by farm-bench in pairs against CUPS's own texttopdf on the same file, run
# the same way (no display, no home, a private TMPDIR). Quote the median ratio.
# Usage: bench/print_start.sh [BUILD_DIR] [RUNS]   (needs the folvet and folvettopdf
# targets, farm-bench and cups-filters' texttopdf)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${BUILD_DIR:-build}}
RUNS=${2:-15}
folvet="$(pwd)/$BUILD_DIR/folvet/folvet"
filter="$(pwd)/$BUILD_DIR/folvet/folvettopdf"
texttopdf=/usr/lib/cups/filter/texttopdf
for program in "$folvet" "$filter" "$texttopdf"; do
    [ -x "$program" ] || { echo "missing $program (build the folvet and folvettopdf targets)" >&2; exit 2; }
done
command -v farm-bench >/dev/null || { echo "missing farm-bench" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/folvet-start.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/reg" "$work/pdf" "$work/tmp" "$work/home"
echo "one line of text" >"$work/one-line.txt"

# Each command is a small script of its own, run the same way on both sides of a pair:
# the environment of a script or cron job without a display; the registry holds the
# factory sets (installed by a first run) and the PDFs land in a private folder.
run_env="env -i PATH=/usr/bin:/bin HOME=$work/home TMPDIR=$work/tmp REGISTRY_HOME=$work/reg FOLVET_PDF_DIR=$work/pdf"
$run_env "$folvet" --list-sets >/dev/null
cat >"$work/texttopdf.sh" <<SH
exec env -i PATH=/usr/bin:/bin TMPDIR=$work/tmp $texttopdf 1 bench one-line.txt 1 '' $work/one-line.txt >$work/texttopdf.pdf
SH
cat >"$work/folvet-o.sh" <<SH
exec $run_env $folvet -p -o $work/out.pdf $work/one-line.txt
SH
cat >"$work/folvet-p.sh" <<SH
rm -f $work/pdf/*.pdf
exec $run_env $folvet -p $work/one-line.txt
SH
cat >"$work/folvettopdf.sh" <<SH
exec env -i PATH=/usr/bin:/bin TMPDIR=$work/tmp $filter 1 bench one-line.txt 1 '' $work/one-line.txt >$work/folvettopdf.pdf
SH

for case in "folvet-o:folvet -p -o OUT.pdf one-line.txt" "folvet-p:folvet -p one-line.txt (the set's printer)" \
            "folvettopdf:folvettopdf (CUPS filter)"; do
    echo "== ${case#*:}  vs  texttopdf"
    farm-bench -n "$RUNS" --vs "sh $work/texttopdf.sh" -- sh "$work/${case%%:*}.sh"
done
