#!/usr/bin/env bash
# Runs a program on a real X server with a window manager, as a user's desktop has them: a private
# Xvfb screen of the given size (on the first free display, which Xvfb picks itself) with openbox,
# both ended when the program ends. The program runs on Qt's xcb platform.
#   tests/support/run-on-x11.sh WIDTHxHEIGHT program [arguments...]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 WIDTHxHEIGHT program [arguments...]" >&2; exit 2; }
size=$1
shift
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/setup-deps.sh installs it)" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes its display number to the file once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 2; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "$0: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$work/display")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# The window manager announces itself on the root window once it manages the screen.
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  kill -0 "$wm_pid" 2>/dev/null || { cat "$work/openbox.log" >&2; exit 2; }
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
  { echo "$0: openbox did not start" >&2; exit 2; }

export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
