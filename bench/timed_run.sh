# Shared by the print benchmarks (sourced; needs $work and pdfinfo).
# timed_run LABEL PDF COMMAND...: runs COMMAND with its output thrown away, timed by
# /usr/bin/time, and sets secs, kb (peak), pages and size (bytes) of the PDF it wrote.
# On failure it prints LABEL and the end of the command's messages and returns 1.
timed_run() {
    label=$1
    pdf=$2
    shift 2
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || {
        echo "$label: failed"; tail -3 "$work/err"; return 1; }
    read -r secs kb <"$work/time"
    pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
    size=$(wc -c <"$pdf")
}
