#!/usr/bin/env bash
# Times loading a 100 MB Shift-JIS text file, a 100 MB UTF-8 text file and a 100 MB
# binary file (hex dump) as a whole process, against `wc -l` on the same files, and
# prints the ratios.
# Usage: bench/doc_load.sh [BUILD_DIR] [RUNS]   (default: build, 5 runs)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
runs="${2:-5}"
bench="$build/bench/bench_doc_load"
[ -x "$bench" ] || { echo "build the target bench_doc_load first ($bench missing)" >&2; exit 2; }

dir="$(mktemp -d "${TMPDIR:-/tmp}/doc-load-XXXXXX")"
trap 'rm -rf "$dir"' EXIT
"$bench" --generate "$dir" --mb 100

# Median wall time in seconds of RUNS runs of a command (one warm-up run first).
median() {
  local times=() i start end
  "$@" >/dev/null
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=("$(( (end - start) / 1000 ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]/1e6}'
}

# Peak resident memory in MB of one run (GNU time's %M is in KB).
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.1f", $1/1024}'; }

printf '%-8s %10s %10s %9s %10s %12s\n' file load_s wc_l_s ratio peak_MB peak/size
for f in text.txt utf8.txt binary.bin; do
  load=$(median "$bench" --load "$dir/$f")
  wc=$(median wc -l "$dir/$f")
  size_mb=$(awk -v b="$(stat -c %s "$dir/$f")" 'BEGIN {printf "%.1f", b/1048576}')
  mem=$(peak "$bench" --load "$dir/$f")
  awk -v f="$f" -v l="$load" -v w="$wc" -v m="$mem" -v s="$size_mb" \
    'BEGIN {printf "%-8s %10.3f %10.3f %9.1f %10.1f %12.2f\n", f, l, w, l/w, m, m/s}'
done
echo "goals: text load <= 3 x wc -l and peak <= 1.5 x file size; hex dump <= 6 x wc -l"
