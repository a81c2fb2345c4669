#!/usr/bin/env bash
# End-to-end test of the kelvo program as a Wayland client: a Wayland
# compositor (weston) runs nested in a virtual X display, and xdotool on that
# display sends it real keyboard and pointer input. It checks that the program
# lives through what a user does: start, go, maximise (the compositor then
# decides the window's size), restore, and that one Escape ends it with
# status 0.
#
#   kelvo_wayland_test.sh PATH/TO/kelvo
#
# Maximise and restore go through the title bar's button here; the menu's
# commands run the same code, and the X11 desktop test chooses them.
#
# The compositor runs without its panel, so that nothing of its own (a
# launcher, a clock) is on the screen to be clicked or to change it, with a
# plain background and without animations. Where the window is comes from the
# compositor's own scene graph (its debug protocol), never from a guess.
# Every wait polls for a state and gives up after a time-out.
set -euo pipefail

kelvo=$(realpath "$1")
if [[ -z ${KELVO_WAYLAND_DISPLAY:-} ]]; then
  export KELVO_WAYLAND_DISPLAY=1
  # -noreset: the X server stays as it is when its last client leaves, instead
  # of starting afresh and refusing the clients that connect meanwhile.
  exec xvfb-run -a -s "-noreset -screen 0 1024x640x24" "$0" "$@"
fi
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

source "$(dirname "$0")/../../scripts/desktop_test_support.sh"
shot_prefix=wayland-fail
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'end_started; rm -rf "$runtime"' EXIT

export XDG_RUNTIME_DIR=$runtime
# Under the leak checker: the Wayland client library and Qt's Wayland platform
# keep allocations of the display connection until the process ends, as does
# the session bus library.
printf 'leak:libwayland-client.so\nleak:libQt6WaylandClient.so\nleak:libdbus-1.so\n' \
  >"$runtime/leaks.supp"
export LSAN_OPTIONS="suppressions=$runtime/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The compositor's output: 1024 x 600 at the top left of the X screen, all of
# it a work area without a panel.
output_width=1024 output_height=600
# The desktop's plain colour, as the screen shows it.
background=32,64,96
# No on-screen keyboard either: it would cover the screen whenever the number
# box takes the focus.
cat >"$runtime/weston.ini" <<'INI'
[shell]
panel-position=none
locking=false
startup-animation=none
animation=none
close-animation=none
background-image=
background-color=0xff204060

[input-method]
path=
INI
weston --config="$runtime/weston.ini" --debug --backend=x11-backend.so --use-pixman \
  --socket=kelvo-test --width=$output_width --height=$output_height >"$runtime/weston.log" 2>&1 &
pids+=($!)
compositor_log() {
  echo "weston's last words:"
  tail -20 "$runtime/weston.log"
}

# A point far right on the screen: the desktop's background until the window
# is maximised, the dialog's face then.
probe_x=1000 probe_y=400
desktop_shown() { [[ -S $runtime/kelvo-test && $(pixel $probe_x $probe_y) == "$background" ]]; }
if ! poll 30 desktop_shown; then
  fail "weston did not show its desktop; the screen at $probe_x,$probe_y shows $(pixel $probe_x $probe_y)"
  compositor_log
  exit 1
fi

alive() { kill -0 "$kelvo_pid" 2>/dev/null; }
ended() { ! alive; }

# Sets WX WY WW WH to the program's top-level window as the compositor places
# it (the title bar that Qt draws is part of it); fails while the compositor
# has no such window.
find_window() {
  local box
  box=$(WAYLAND_DISPLAY=kelvo-test timeout 10 weston-debug scene-graph 2>/dev/null |
    sed -n "/role xdg_toplevel, PID $kelvo_pid,/{n;s/^[[:space:]]*position: (\(-\{0,1\}[0-9]*\), \(-\{0,1\}[0-9]*\)) -> (\(-\{0,1\}[0-9]*\), \(-\{0,1\}[0-9]*\)).*/\1 \2 \3 \4/p;q}")
  [[ -n $box ]] || return 1
  local left top right bottom
  read -r left top right bottom <<<"$box"
  WX=$left WY=$top WW=$((right - left)) WH=$((bottom - top))
}
placement() { echo "${WW}x$WH at $WX,$WY"; }

# The window is placed and drawn: the compositor has it, and the screen shows
# something other than the desktop at its centre and in its title bar.
window_drawn() {
  find_window &&
    [[ $(pixel $((WX + WW / 2)) $((WY + WH / 2))) != "$background" &&
      $(pixel $((WX + WW / 2)) $((WY + 15))) != "$background" ]]
}

# A checksum of the window's area on the screen.
window_sum() { import -window root -crop "${WW}x$WH+$WX+$WY" -depth 8 rgb:- 2>/dev/null | md5sum; }

WAYLAND_DISPLAY=kelvo-test QT_QPA_PLATFORM=wayland "$kelvo" >"$runtime/kelvo.log" 2>&1 &
kelvo_pid=$!
pids+=("$kelvo_pid")
if ! poll 30 window_drawn; then
  fail "the program's window is not on the screen (the program $(alive && echo lives || echo ended))"
  echo "The compositor's scene:"
  WAYLAND_DISPLAY=kelvo-test timeout 10 weston-debug scene-graph 2>&1 || true
  echo "The program's last words:"
  tail -5 "$runtime/kelvo.log"
  exit 1
fi
start_placement=$(placement)
pass "the program starts: its window is $start_placement"

# The keyboard focus starts on the next-drawing button; Tab reaches go. The
# compositor gave the window the keyboard when it showed it.
xdotool key Tab space
window_changes() {
  local before
  before=$(window_sum)
  poll 0.5 eval '[[ $(window_sum) != "$before" ]]'
}
if poll 10 window_changes; then pass "go starts a drawing"; else fail "go does not start a drawing"; fi

# The maximise button of the title bar the program draws itself (Qt draws the
# decorations of a Wayland window): 40 pixels left of the frame's right edge,
# 15 below its top. A window the compositor does not have is a failure of its
# own, never a click at a guessed place.
click_maximise_button() {
  if ! find_window; then
    fail "$1: the compositor has no window of the program to click"
    return 1
  fi
  # The compositor moves its pointer by the X pointer's moves, relative to the
  # last one it saw, and puts it where the X pointer is only when the pointer
  # enters its window. So the pointer leaves that window first (the X screen
  # is 40 pixels taller than the compositor's) and enters it at the button.
  xdotool mousemove 512 $((output_height + 20)) mousemove $((WX + WW - 40)) $((WY + 15)) click 1
}

# Maximised: the compositor gives the window the whole output, and the screen
# shows the window at the probe.
maximised() {
  find_window && [[ $(placement) == "${output_width}x$output_height at 0,0" &&
    $(pixel $probe_x $probe_y) != "$background" ]]
}
# Restored: the window has its size and place from before, and the desktop is
# seen again at the probe.
restored() {
  find_window && [[ $(placement) == "$start_placement" && $(pixel $probe_x $probe_y) == "$background" ]]
}
state() {
  echo "the program $(alive && echo lives || echo ended), the window $(find_window && placement || echo "is gone"), the screen at $probe_x,$probe_y shows $(pixel $probe_x $probe_y)"
}

# Maximise from the title bar while the drawing runs. The program must live on
# once the compositor's size has come: a second later it still does.
if click_maximise_button maximise; then
  if poll 10 maximised && sleep 1 && alive; then
    pass "maximised, the window fills the screen and the program lives"
  else
    fail "maximise: $(state)"
  fi
fi

# Restore: the same button.
if alive && maximised && click_maximise_button restore; then
  if poll 10 restored && sleep 1 && alive; then pass "restored to $start_placement, the program lives"; else
    fail "restore: $(state)"
  fi
fi

if alive; then
  xdotool key Escape
  if poll 10 ended; then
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
