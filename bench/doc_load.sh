#!/usr/bin/env bash
# Times loading a 100 MB Shift-JIS text file, a 100 MB UTF-8 text file and a 100 MB
# binary file (hex dump) as whole processes, against `wc -l` on the same files. The two
# commands run in turn (load, wc, load, wc, ...) and the ratio is taken pair by pair, so
# that a machine whose speed drifts does not skew it; medians are printed.
# Usage: bench/doc_load.sh [BUILD_DIR] [RUNS]   (default: build, 9 runs)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
runs="${2:-9}"
bench="$build/bench/bench_doc_load"
[ -x "$bench" ] || { echo "build the target bench_doc_load first ($bench missing)" >&2; exit 2; }

dir="$(mktemp -d "${TMPDIR:-/tmp}/doc-load-XXXXXX")"
trap 'rm -rf "$dir"' EXIT
"$bench" --generate "$dir" --mb 100

# Wall time of one run in microseconds.
once() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

# Peak resident memory in MB of one run (GNU time's %M is in KB).
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.1f", $1/1024}'; }

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

printf '%-10s %9s %9s %11s %9s %10s\n' file load_s wc_l_s load/wc peak_MB peak/size
for f in text.txt utf8.txt binary.bin; do
  once "$bench" --load "$dir/$f" >/dev/null # warm the page cache
  loads=() wcs=() ratios=()
  for ((i = 0; i < runs; i++)); do
    l=$(once "$bench" --load "$dir/$f")
    w=$(once wc -l "$dir/$f")
    loads+=("$l") wcs+=("$w")
    ratios+=("$(awk -v l="$l" -v w="$w" 'BEGIN {printf "%.4f", l/w}')")
  done
  load=$(printf '%s\n' "${loads[@]}" | median)
  wc=$(printf '%s\n' "${wcs[@]}" | median)
  ratio=$(printf '%s\n' "${ratios[@]}" | median)
  size_mb=$(awk -v b="$(stat -c %s "$dir/$f")" 'BEGIN {printf "%.1f", b/1048576}')
  mem=$(peak "$bench" --load "$dir/$f")
  awk -v f="$f" -v l="$load" -v w="$wc" -v r="$ratio" -v m="$mem" -v s="$size_mb" \
    'BEGIN {printf "%-10s %9.3f %9.3f %11.2f %9.1f %10.2f\n", f, l/1e6, w/1e6, r, m, m/s}'
done
echo "goals: text load <= 3 x wc -l with a peak <= 1.5 x the file size; hex dump peak <= 6 x"
