#!/bin/bash
# setup's install and uninstall of a package of many small files, timed from outside
# beside `cp -r`, `rm -r` and `gio trash` of the same tree (wall, user and system seconds).
# The fixed pauses of the dialog (500 ms per step, 1 s final status, 2 s before the
# dialog) are part of setup's wall time; its CPU time should be near that of the copy.
#
#   bench/setup_install.sh [build-dir] [files] [folders] [kb-per-file]
#   bench/setup_install.sh build 2000 20 10
set -eu
build=${1:-build}
files=${2:-2000}
folders=${3:-20}
kb=${4:-10}
setup_program=$(cd "$build" && pwd)/setup/setup
work=$(mktemp -d /tmp/setup-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_CACHE_HOME=$work/home/.cache REGISTRY_HOME=$work/registry LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"

package=$work/package
mkdir -p "$package"
cp "$setup_program" "$package/setup"
{
  printf '[Setup]\nName=Bench\nAuto=1\n[Root]\nName=%%programs%%\\Bench\n[Del]\nAuto=1\n'
  printf '[MakeDirectory]\n'
  for d in $(seq 1 "$folders"); do printf '%d=d%d\n' "$d" "$d"; done
  printf '[Check]\nCopy=3\n[CopyFile]\nSelf=setup\n'
} >"$package/Setup.ini"
n=0
for d in $(seq 1 "$folders"); do mkdir -p "$package/d$d"; done
for f in $(seq 1 "$files"); do
  d=$(((f - 1) % folders + 1))
  head -c $((kb * 1024)) /dev/urandom >"$package/d$d/f$f"
  printf '%d=d%d\\f%d\n' "$n" "$d" "$f" >>"$package/Setup.ini"
  n=$((n + 1))
done
sync

TIMEFORMAT='%R %U %S'
measure() {  # label, command...: prints wall user sys
  local label=$1
  shift
  sync
  local t
  t=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  printf '%-28s wall %6s  user %6s  sys %6s\n' "$label" $t
}

install=$HOME/.local/opt/Bench
measure "setup install" "$package/setup"
[ -f "$install/d1/f1" ] || { echo "install failed" >&2; exit 1; }
measure "cp -r" cp -r "$package" "$work/copy"
measure "setup uninstall" "$install/setup" uninstall
measure "rm -r" rm -r "$work/copy"
cp -r "$package" "$work/copy"
measure "gio trash (each file)" bash -c 'find "$0" -type f -print0 | xargs -0 gio trash' "$work/copy"
