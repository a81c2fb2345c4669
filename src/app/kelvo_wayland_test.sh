#!/usr/bin/env bash
# End-to-end test of the kelvo program as a Wayland client: a Wayland
# compositor (weston) runs nested in a virtual X display, and xdotool on that
# display sends it real keyboard input. It checks that the program lives
# through what a user does: start, go, maximise (the compositor then decides
# the window's size), restore, and that one Escape ends it with status 0.
#
#   kelvo_wayland_test.sh PATH/TO/kelvo
#
# Maximise and restore go through the title bar's button here; the menu's
# commands run the same code, and the X11 desktop test chooses them.
#
# Every wait polls for a state and gives up after a time-out.
set -euo pipefail

kelvo=$(realpath "$1")
if [[ -z ${KELVO_WAYLAND_DISPLAY:-} ]]; then
  export KELVO_WAYLAND_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x640x24" "$0" "$@"
fi
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

source "$(dirname "$0")/../../scripts/desktop_test_support.sh"
shot_prefix=wayland-fail
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$runtime"' EXIT

# A checksum of the whole screen.
screen_sum() { import -window root -depth 8 rgb:- 2>/dev/null | md5sum; }

export XDG_RUNTIME_DIR=$runtime
# Under the leak checker: the Wayland client library and Qt's Wayland platform
# keep allocations of the display connection until the process ends, as does
# the session bus library.
printf 'leak:libwayland-client.so\nleak:libQt6WaylandClient.so\nleak:libdbus-1.so\n' \
  >"$runtime/leaks.supp"
export LSAN_OPTIONS="suppressions=$runtime/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# No on-screen keyboard: it would cover the screen whenever the number box
# takes the focus.
printf '[input-method]\npath=\n' >"$runtime/weston.ini"
weston --config="$runtime/weston.ini" --backend=x11-backend.so --use-pixman --socket=kelvo-test \
  --width=1024 --height=600 >"$runtime/weston.log" 2>&1 &
pids+=($!)
compositor_ready() { [[ -S $runtime/kelvo-test ]]; }
poll 20 compositor_ready || {
  echo "FAIL: weston did not start; its last words:"
  tail -20 "$runtime/weston.log"
  exit 1
}
# The compositor's desktop (panel and background) is drawn a moment later.
sleep 2

alive() { kill -0 "$kelvo_pid" 2>/dev/null; }
ended() { ! alive; }

# A point far right on the screen: the desktop's background until the window
# is maximised, the dialog's face then.
probe_x=1000 probe_y=400
background=$(pixel $probe_x $probe_y)
desktop=$runtime/desktop.png
import -window root "$desktop"

# Sets WX WY WW: the top-left corner and the width of what differs from the empty desktop below
# its panel (whose clock changes), the window's frame: a program cannot ask a
# Wayland compositor where its window is.
panel=40
find_window() {
  local box
  box=$(import -window root png:- 2>/dev/null |
    convert "$desktop" - -crop "1024x$((600 - panel))+0+$panel" +repage \
      -compose difference -composite -threshold 0 -bordercolor black -border 1 -trim \
      -format '%X %Y %w' info: 2>/dev/null)
  read -r WX WY WW <<<"${box//+/}"
  # The border added for the trim counts one pixel.
  WX=$((WX - 1)) WY=$((WY - 1 + panel))
}

WAYLAND_DISPLAY=kelvo-test QT_QPA_PLATFORM=wayland "$kelvo" >"$runtime/kelvo.log" 2>&1 &
kelvo_pid=$!
pids+=("$kelvo_pid")
shown_before=$(screen_sum)
window_shown() { [[ $(screen_sum) != "$shown_before" ]]; }
poll 20 window_shown || fail "the window did not appear"
sleep 1
alive && pass "the program starts" || fail "the program ended at the start"
find_window

# The keyboard focus starts on the next-drawing button; Tab reaches go.
xdotool key Tab space
still() {
  local before
  before=$(screen_sum)
  sleep 0.5
  [[ $(screen_sum) == "$before" ]]
}
if ! poll 5 eval '! still'; then fail "go does not start a drawing"; else pass "go starts a drawing"; fi

maximised() { [[ $(pixel $probe_x $probe_y) != "$background" ]]; }
restored() { ! maximised; }

# The maximise button of the title bar the program draws itself (Qt draws the
# decorations of a Wayland window): 40 pixels left of the frame's right edge.
click_maximise_button() {
  find_window
  xdotool mousemove $((WX + WW - 40)) $((WY + 15)) click 1
}

# Maximise from the title bar while the drawing runs.
click_maximise_button
if poll 5 maximised && sleep 1 && alive; then
  pass "maximised, the window fills the screen and the program lives"
else
  fail "maximise: the program $(alive && echo lives || echo ended), the screen at $probe_x,$probe_y shows $(pixel $probe_x $probe_y)"
fi

# Restore: the same button.
if alive; then
  click_maximise_button
  if poll 5 restored && sleep 1 && alive; then pass "restored, the program lives"; else
    fail "restore: the program $(alive && echo lives || echo ended), the screen at $probe_x,$probe_y shows $(pixel $probe_x $probe_y)"
  fi
fi

if alive; then
  xdotool key Escape
  if poll 5 ended; then
    status=0
    wait "$kelvo_pid" || status=$?
    ((status == 0)) && pass "one Escape ends the program with status 0" ||
      fail "the program ended with status $status"
  else
    fail "one Escape did not end the program"
  fi
fi
if ((failures > 0)); then
  echo "The program's last words:"
  tail -5 "$runtime/kelvo.log"
  echo "$failures check(s) failed"
  exit 1
fi
echo "all Wayland checks passed"
