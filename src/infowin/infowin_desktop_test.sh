#!/usr/bin/env bash
# Runs the About box's window tests on a real X display with a window manager
# (openbox), where windows get frames some time after they are shown, unlike
# on the offscreen platform.
#
#   infowin_desktop_test.sh PATH/TO/kelvo_infowin_test
set -euo pipefail

tests=$(realpath "$1")
if [[ -z ${KELVO_DESKTOP_DISPLAY:-} ]]; then
  export KELVO_DESKTOP_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x600x24" "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_AUTO_SCREEN_SCALE_FACTOR

# Under the leak checker: the session bus library keeps an allocation of the X
# session until the process ends.
suppressions=$(mktemp)
echo "leak:libdbus-1.so" >"$suppressions"
export LSAN_OPTIONS="suppressions=$suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

openbox --sm-disable 2>/dev/null &
manager=$!
trap 'kill "$manager" 2>/dev/null || true; rm -f "$suppressions"' EXIT
# The manager announces itself on the root window once it runs.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done

"$tests" --gtest_filter='AboutBoxWindowTest.*'
