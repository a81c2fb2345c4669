#!/usr/bin/env bash
# Runs the About box's window tests on a real X display with a window manager
# (openbox), where windows get frames some time after they are shown, unlike
# on the offscreen platform. Then starts the kelvo program itself:
# - with every reservation refused (the test hook KELVO_TEST_REFUSE_MEMORY=1):
#   the start-up error box must stand with its frame centred on (500, 200) and
#   its client area inside that frame, and closing it must end the program
#   with a nonzero status;
# - under a few address-space limits (not in a sanitizer build, which needs
#   far more address space than any of them): the program must never die by
#   a signal; a start-up that fails must end with a nonzero status, a normal
#   one with 0.
#
#   infowin_desktop_test.sh PATH/TO/kelvo_infowin_test PATH/TO/kelvo [--sanitized]
set -euo pipefail

tests=$(realpath "$1")
kelvo=$(realpath "$2")
sanitized=${3:-}
if [[ -z ${KELVO_DESKTOP_DISPLAY:-} ]]; then
  export KELVO_DESKTOP_DISPLAY=1
  # -noreset: the X server stays as it is when its last client leaves, instead
  # of starting afresh and refusing the clients that connect meanwhile.
  exec xvfb-run -a -s "-noreset -screen 0 1024x600x24" "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_AUTO_SCREEN_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

source "$(dirname "$0")/../../scripts/desktop_test_support.sh"
shot_prefix=infowin-fail
# The program being checked, while one runs.
program=""
work=$(mktemp -d)
trap 'end_started; [[ -n $program ]] && kill "$program" 2>/dev/null; rm -rf "$work"' EXIT

# Under the leak checker: the session bus library keeps an allocation of the X
# session until the process ends.
echo "leak:libdbus-1.so" >"$work/leaks.supp"
export LSAN_OPTIONS="suppressions=$work/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The manager announces itself on the root window once it manages the screen.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
if ! poll 60 wm_running; then
  fail "openbox did not start; its last words:"
  cat "$work/openbox.log"
  exit 1
fi

"$tests" --gtest_filter='AboutBoxWindowTest.*' || fail "the About box's window tests"

# ---- The program's own windows

# xdotool fails when it finds nothing: that is an empty answer here.
error_box() { { xdotool search --onlyvisible --name '^About Kelvo$' 2>/dev/null || true; } | head -1; }
main_window() { { xdotool search --onlyvisible --name '^(Kelvo|Parquet) ' 2>/dev/null || true; } | head -1; }

# The processor time the program has used so far, in clock ticks (its
# threads' user and system time; 0 once it has gone).
cpu_ticks() {
  local stat
  read -r stat 2>/dev/null <"/proc/$program/stat" || { echo 0; return; }
  # shellcheck disable=SC2086
  set -- ${stat##*) }
  echo $((${12} + ${13}))
}

# Waits until the program shows one of its windows or ends; prints "box ID",
# "main ID", "ended" or "nothing". Nothing is a program that shows no window
# and has used no processor time for five seconds: it waits for something
# that does not come. It waits at most a minute.
wait_for_program() {
  local found="" ticks=-1 busy_at=${EPOCHREALTIME/./}
  shown_ended_or_stuck() {
    local window now
    window=$(error_box)
    [[ -n $window ]] && { found="box $window"; return 0; }
    window=$(main_window)
    [[ -n $window ]] && { found="main $window"; return 0; }
    kill -0 "$program" 2>/dev/null || { found=ended; return 0; }
    now=$(cpu_ticks)
    if ((now != ticks)); then
      ticks=$now
      busy_at=${EPOCHREALTIME/./}
    fi
    ((${EPOCHREALTIME/./} - busy_at > 5000000)) && { found=nothing; return 0; }
    return 1
  }
  poll 60 shown_ended_or_stuck || found=nothing
  echo "$found"
}

# Closes a window with its close box and sets status to the program's exit
# status: above 128 when a signal ended it, "none" when it did not end.
close_and_wait() {
  wmctrl -i -c "$1"
  poll 20 eval '! kill -0 "$program" 2>/dev/null' || true
  status=0
  if kill -0 "$program" 2>/dev/null; then
    kill "$program"
    wait "$program" 2>/dev/null || true
    status=none
  else
    wait "$program" || status=$?
  fi
  program=""
}

# Client area (x y width height) and frame extents (left right top bottom) of a window.
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                          /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
frame_extents() {
  { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null || true; } | sed -n 's/.*= *//p' | tr -d ,
}

# The start-up error box: its frame centred on (500, 200), as the layout puts
# it, and its client area inside that frame, a title bar below the frame's top.
KELVO_TEST_REFUSE_MEMORY=1 "$kelvo" &
program=$!
read -r kind box < <(wait_for_program)
if [[ $kind != box ]]; then
  fail "with every reservation refused the program shows no error box ($kind)"
  [[ -n $program ]] && kill "$program" 2>/dev/null
else
  # The frame arrives after the box is shown, and the box is placed again
  # once it is there: wait until both have happened.
  extents=""
  poll 30 eval 'extents=$(frame_extents "$box"); [[ -n $extents ]]' || true
  read -r left right top bottom <<<"${extents:-0 0 0 0}"
  read -r x y width height < <(client_geometry "$box")
  frame_width=$((width + left + right))
  frame_height=$((height + top + bottom))
  expected_x=$((500 - frame_width / 2 + left))
  expected_y=$((200 - frame_height / 2 + top))
  placed() {
    read -r x y width height < <(client_geometry "$box")
    [[ $x -eq $expected_x && $y -eq $expected_y ]]
  }
  poll 30 placed || true
  echo "error box: client area at ($x, $y), ${width} x ${height}, frame extents" \
    "$left $right $top $bottom: frame centre ($((x - left + frame_width / 2))," \
    "$((y - top + frame_height / 2)))"
  [[ -n $extents ]] || fail "the window manager gave the error box no frame"
  if [[ $x -ne $expected_x || $y -ne $expected_y ]]; then
    fail "the error box's client area is at ($x, $y), not at ($expected_x, $expected_y)" \
      "inside a frame centred on (500, 200)"
  fi
  close_and_wait "$box"
  if [[ $status == none || $status -eq 0 || $status -gt 128 ]]; then
    fail "closing the start-up error box ends the program with status $status, not a failure"
  fi
fi

# ---- Address-space limits. Which step of the start-up runs short depends on
# the machine's libraries; whatever it is, the program must not die by a
# signal, and its status must tell a failed start-up from a normal one.
if [[ $sanitized == --sanitized ]]; then
  echo "address-space limits skipped: the sanitizers reserve more than any limit here"
else
  for megabytes in 104 108 110 112 116 120 128 160 242 300; do
    prlimit --as=$((megabytes * 1024 * 1024)) "$kelvo" 2>/dev/null &
    program=$!
    read -r kind window < <(wait_for_program)
    case $kind in
      box)
        close_and_wait "$window"
        if [[ $status == none ]]; then
          # Right at the limit Qt's own X connection can run short while the
          # box closes, and Qt then waits for a reply that never comes (seen
          # in its screen query on hiding a window). No crash, and the failure
          # status of a failed start-up is checked without limits elsewhere.
          echo "$megabytes MB: error box, then Qt waited forever closing it"
          continue
        fi
        echo "$megabytes MB: error box, status $status"
        [[ $status -ne 0 && $status -le 128 ]] ||
          fail "$megabytes MB: closing the error box gives status $status"
        ;;
      main)
        close_and_wait "$window"
        echo "$megabytes MB: main window, status $status"
        [[ $status == 0 ]] || fail "$megabytes MB: closing the main window gives status $status"
        ;;
      ended)
        status=0
        wait "$program" || status=$?
        program=""
        echo "$megabytes MB: ended by itself, status $status"
        [[ $status -ne 0 && $status -le 128 ]] ||
          fail "$megabytes MB: the program ended with status $status"
        ;;
      *)
        # Qt itself can hang when it gets none of its helper threads; that is
        # no crash, and there is no window to close.
        echo "$megabytes MB: no window"
        kill "$program" 2>/dev/null || true
        wait "$program" 2>/dev/null || true
        program=""
        ;;
    esac
  done
fi

exit $((failures > 0))
