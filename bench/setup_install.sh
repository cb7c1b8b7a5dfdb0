#!/bin/bash
# setup's install and uninstall of a package of many small files, timed from outside
# beside `cp -r`, `rm -r` and `gio trash` of the same tree, and the install of a package
# of one file. Each run gets a fresh copy of the package's Setup.ini and an empty home;
# the preparing is not timed. Prints each run (wall, user and system seconds), then the
# medians and the ratios of the medians.
#
# setup's wall time holds fixed pauses that are part of its dialog: 2 s before the
# dialog, 500 ms after each of 7 install steps (5 uninstall steps) and 1 s showing the
# final status, together 6.5 s for an install and 5.5 s for an uninstall. "work" below
# is the wall time without them.
#
#   bench/setup_install.sh [build-dir] [files] [folders] [kb-per-file] [runs]
#   bench/setup_install.sh build 2000 20 10 5
set -eu
build=${1:-build}
files=${2:-2000}
folders=${3:-20}
kb=${4:-10}
runs=${5:-5}
install_pauses=6.5
uninstall_pauses=5.5
setup_program=$(cd "$build" && pwd)/setup/setup
work=$(mktemp -d /tmp/setup-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

# make_package DIR FILES FOLDERS: the package and its Setup.ini (kept as Setup.ini.orig).
make_package() {
  local package=$1 n_files=$2 n_folders=$3
  mkdir -p "$package"
  cp "$setup_program" "$package/setup"
  {
    printf '[Setup]\nName=Bench\nAuto=1\n[Root]\nName=%%programs%%\\Bench\n[Del]\nAuto=1\n'
    printf '[MakeDirectory]\n'
    for d in $(seq 1 "$n_folders"); do printf '%d=d%d\n' "$d" "$d"; done
    printf '[Check]\nCopy=3\n[CopyFile]\nSelf=setup\n'
    for f in $(seq 1 "$n_files"); do
      printf '%d=d%d\\f%d\n' $((f - 1)) $(((f - 1) % n_folders + 1)) "$f"
    done
  } >"$package/Setup.ini.orig"
  for d in $(seq 1 "$n_folders"); do mkdir -p "$package/d$d"; done
  for f in $(seq 1 "$n_files"); do
    head -c $((kb * 1024)) /dev/urandom >"$package/d$(((f - 1) % n_folders + 1))/f$f"
  done
}

# fresh_home: an empty home, registry and trash for the next run.
fresh_home() {
  rm -rf "$work/home" "$work/registry"
  export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
  export XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
  export REGISTRY_HOME=$work/registry
  mkdir -p "$HOME"
}

TIMEFORMAT='%R %U %S'
# timed LABEL COMMAND...: appends "wall user sys" to $work/LABEL.
timed() {
  local label=$1
  shift
  sync
  { time "$@" >/dev/null 2>&1; } 2>>"$work/$label"
}

many=$work/pkg-many
one=$work/pkg-one
make_package "$many" "$files" "$folders"
make_package "$one" 1 1
sync

for run in $(seq 1 "$runs"); do
  fresh_home
  cp "$many/Setup.ini.orig" "$many/Setup.ini"
  timed install "$many/setup"
  [ -f "$HOME/.local/opt/Bench/d1/f1" ] || { echo "install failed" >&2; exit 1; }
  rm -rf "$work/copy"
  timed cp cp -r "$many" "$work/copy"
  timed uninstall "$HOME/.local/opt/Bench/setup" uninstall
  timed rm rm -r "$work/copy"
  cp -r "$many" "$work/copy"
  timed trash bash -c 'find "$0" -type f -print0 | xargs -0 gio trash' "$work/copy"
  rm -rf "$work/copy"
  fresh_home
  cp "$one/Setup.ini.orig" "$one/Setup.ini"
  timed one "$one/setup"
  for label in install cp uninstall rm trash one; do
    printf 'run %d %-10s %s\n' "$run" "$label" "$(tail -1 "$work/$label")"
  done
done

python3 - "$work" "$install_pauses" "$uninstall_pauses" "$files" "$kb" <<'EOF'
import statistics, sys
work, ip, up, files, kb = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5]
def med(label):
    rows = [list(map(float, l.split())) for l in open(f"{work}/{label}") if l.strip()]
    wall, user, sys_ = (statistics.median(c) for c in zip(*rows))
    return wall, user + sys_
m = {l: med(l) for l in ("install", "cp", "uninstall", "rm", "trash", "one")}
print(f"\nmedians, {files} files of {kb} KB (wall s / CPU s):")
for label, (wall, cpu) in m.items():
    print(f"  {label:10s} wall {wall:7.3f}  cpu {cpu:6.3f}")
iw, ic = m["install"]; cw, cc = m["cp"]; uw, uc = m["uninstall"]; tw, tc = m["trash"]
ow, oc = m["one"]
print(f"install: CPU {ic / cc:.1f} x cp -r; work (wall - {ip} s pauses) {iw - ip:.3f} s = "
      f"{(iw - ip) / cw:.1f} x cp -r; beyond a one-file install {iw - ow:.3f} s = "
      f"{(iw - ow) / cw:.1f} x cp -r")
print(f"uninstall: work (wall - {up} s pauses) {uw - up:.3f} s = {(uw - up) / tw:.1f} x gio trash, "
      f"{(uw - up) / m['rm'][0]:.1f} x rm -r; CPU {uc / tc:.1f} x gio trash")
print(f"one-file package: CPU {oc:.3f} s, work {ow - ip:.3f} s")
EOF
