#!/usr/bin/env bash
# End-to-end test of kelvo-saver on a real X display (Xvfb), as a screen saver
# and its users run it. It checks what is seen on the screen and how the
# program ends:
#   --root draws on the root window, and the picture moves;
#   --window-id (even with --root) draws inside the given window only and
#   follows its size;
#   its own window closes with q;
#   SIGTERM and SIGINT end it within a second with status 0;
#   the end of its window, and of the X server, end it;
#   bad arguments are refused with one line and status 2;
#   XScreenSaver, told to run "kelvo-saver -root", shows its picture.
#
#   kelvo_saver_desktop_test.sh PATH/TO/kelvo-saver PATH/TO/kelvo_saver_test_window
#
# Every wait polls for a state and gives up after a time-out; the time-outs
# are long because the program runs at a low priority on a busy machine.
set -euo pipefail

saver=$(realpath "$1")
test_window=$(realpath "$2")
if [[ -z ${KELVO_SAVER_DISPLAY:-} ]]; then
  export KELVO_SAVER_DISPLAY=1
  # -ac: the screen saver's test runs it as another user, who needs the display too.
  exec xvfb-run -a -s "-ac -screen 0 1024x768x24" "$0" "$@"
fi
unset XSCREENSAVER_WINDOW

source "$(dirname "$0")/../../scripts/desktop_test_support.sh"
shot_prefix=saver-fail
work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The number of colours in a region of the screen: WIDTHxHEIGHT+X+Y.
colours() { import -window root -crop "$1" +repage png:- 2>/dev/null | identify -format "%k" -; }
# True when the region shows a picture: more colours than a fill and a border.
shows_picture() { (($(colours "$1") > 4)); }
alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# Waits for process $1, a child of this shell, to end, at most $2 seconds;
# sets status to its exit status, or to "still running".
status_within() {
  local pid=$1 seconds=$2
  status=0
  for ((tenth = 0; tenth < seconds * 10; tenth++)); do
    if gone "$pid"; then
      wait "$pid" || status=$?
      return
    fi
    sleep 0.1
  done
  status="still running"
}

# ---- Bad arguments ------------------------------------------------------------

for arguments in "--speed 3" "--window-id zero" "--view set --drawing 9" \
  "--seconds 1" "-window-id" "--view parquet --drawing 1 --options fly" "stray"; do
  status=0
  # shellcheck disable=SC2086
  "$saver" $arguments >"$work/out" 2>"$work/err" || status=$?
  lines=$(wc -l <"$work/err")
  if [[ $status -eq 2 && $lines -eq 1 && ! -s $work/out ]] && grep -q "^kelvo-saver: " "$work/err"; then
    pass "refused '$arguments': $(cat "$work/err")"
  else
    fail "'$arguments' gave status $status with $lines lines on standard error"
  fi
done
if "$saver" --help | grep -q -- "--window-id"; then pass "--help shows the options"; else fail "--help"; fi

# ---- The root window ------------------------------------------------------------

"$saver" -root --seconds 60 &
root_pid=$!
pids+=("$root_pid")
# 1024 x 768: the picture fills the screen's height, 768 pixels square at (128, 0).
picture_area="768x768+128+0"
# A screenshot that shows a picture and differs from $1 (none: any picture).
new_picture() {
  import -window root "$work/root-2.png"
  (($(identify -format "%k" "$work/root-2.png") > 4)) || return 1
  [[ -z ${1:-} ]] && return 0
  local difference
  difference=$(compare -metric AE "$1" "$work/root-2.png" null: 2>&1 || true)
  [[ ${difference%% *} != 0 ]]
}
if poll 150 new_picture; then
  mv "$work/root-2.png" "$work/root-1.png"
  pass "the root window shows a picture ($(identify -format "%k" "$work/root-1.png") colours)"
  # The tour stays on its first drawing for a minute: its exponent moves on
  # frame by frame, each frame a picture of its own.
  sleep 3
  if poll 60 new_picture "$work/root-1.png"; then
    pass "a few seconds later it shows another picture ($(identify -format "%k" "$work/root-2.png") colours)"
  else
    fail "the root window's picture does not move"
  fi
  # Black beside the centred picture.
  if [[ $(colours "128x768+0+0") -eq 1 && $(colours "128x768+896+0") -eq 1 ]]; then
    pass "the root window is black around the picture"
  else
    fail "the area around the picture is not plain black"
  fi
else
  fail "no picture on the root window"
fi

# SIGTERM ends it within a second, with status 0.
start=${EPOCHREALTIME/./}
kill -TERM "$root_pid"
status_within "$root_pid" 5
took=$(((${EPOCHREALTIME/./} - start) / 1000))
if [[ $status == 0 ]] && ((took < 1000)); then pass "SIGTERM ended it in $took ms with status 0"; else
  fail "SIGTERM: status $status after $took ms"
fi

# ---- A window of another program ----------------------------------------------------

# Clears the root to black first, so that the check outside the window sees
# nothing left from the root test.
xsetroot -solid black 2>/dev/null || true
"$test_window" 300 200 300 200 >"$work/window-id" &
window_pid=$!
pids+=("$window_pid")
poll 10 test -s "$work/window-id" || fail "the test window did not appear"
window=$(cat "$work/window-id")
sleep 0.5
import -window root "$work/before.png"
# -root as well, as a settings dialog's preview runs a module's line with
# -window-id added: the window wins, and nothing is drawn outside it.
"$saver" --root -window-id "$window" --view parquet --drawing 1 &
foreign_pid=$!
pids+=("$foreign_pid")
# 300 x 200: a picture 200 pixels square, centred in the window at (350, 200).
if poll 60 shows_picture "200x200+350+200"; then pass "drawn inside the window ($window)"; else
  fail "no picture inside the window"
fi
import -window root "$work/after.png"
# Outside the window nothing changed.
for shot in before after; do
  convert "$work/$shot.png" -fill black -draw "rectangle 300,200 599,399" "$work/$shot-outside.png"
done
difference=$(compare -metric AE "$work/before-outside.png" "$work/after-outside.png" null: 2>&1 || true)
if [[ ${difference%% *} == 0 ]]; then pass "nothing drawn outside the window"; else
  fail "$difference pixels changed outside the window"
fi
if [[ $(colours "50x200+300+200") -eq 1 ]]; then pass "black beside the picture in the window"; else
  fail "the window's left border is not plain black"
fi

# The window grows to 500 x 400: the picture follows, 400 pixels square at (350, 200).
xdotool windowsize "$window" 500 400
if poll 60 shows_picture "400x150+350+450"; then pass "the picture follows the window to 500 x 400"; else
  fail "the picture did not grow with the window"
fi
if [[ $(colours "50x400+300+200") -eq 1 ]]; then pass "black beside the larger picture"; else
  fail "the larger window's left border is not plain black"
fi

# The window goes away: the program ends, with status 0.
kill "$window_pid"
status_within "$foreign_pid" 10
if [[ $status == 0 ]]; then pass "ended with status 0 when its window went away"; else
  fail "when its window went away: status $status"
fi

# ---- Its own window ------------------------------------------------------------------

"$saver" --view parquet --drawing 2 &
own_pid=$!
pids+=("$own_pid")
own=""
find_own() { own=$(xdotool search --onlyvisible --name "^Kelvo$" 2>/dev/null | head -1); [[ -n $own ]]; }
if poll 30 find_own; then
  pass "its own window appeared"
  xdotool windowfocus --sync "$own" 2>/dev/null || true
  sleep 0.3
  # F11 without a window manager: the window covers the screen.
  xdotool key F11
  full_screen() { xwininfo -id "$own" | grep -q "Width: 1024" && xwininfo -id "$own" | grep -q "Height: 768"; }
  if poll 10 full_screen; then pass "F11 made it full screen"; else fail "F11 did not make it full screen"; fi
  sleep 0.5
  xdotool windowfocus --sync "$own" 2>/dev/null || true
  xdotool key q
  status_within "$own_pid" 5
  if [[ $status == 0 ]]; then pass "q closed its window with status 0"; else fail "q: status $status"; fi
else
  fail "its own window did not appear"
  kill "$own_pid" 2>/dev/null || true
fi

# SIGINT, as Ctrl-C in a terminal, ends it with status 0 too.
"$saver" --view set --drawing 1 &
int_pid=$!
pids+=("$int_pid")
sleep 2
start=${EPOCHREALTIME/./}
kill -INT "$int_pid"
status_within "$int_pid" 5
took=$(((${EPOCHREALTIME/./} - start) / 1000))
if [[ $status == 0 ]] && ((took < 1000)); then pass "SIGINT ended it in $took ms with status 0"; else
  fail "SIGINT: status $status after $took ms"
fi

# ---- The end of the X server -----------------------------------------------------------

# A second server of its own, so that this one goes on for the test.
for ((number = 90; number < 110; number++)); do
  [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] || break
done
Xvfb ":$number" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
server_pid=$!
pids+=("$server_pid")
if poll 10 test -e "/tmp/.X11-unix/X$number"; then
  DISPLAY=":$number" "$saver" --root 2>"$work/lost" &
  lost_pid=$!
  pids+=("$lost_pid")
  sleep 3
  if alive "$lost_pid"; then
    kill "$server_pid"
    status_within "$lost_pid" 5
    if [[ $status != "still running" ]]; then pass "the end of the X server ended it (status $status: $(cat "$work/lost"))"; else
      fail "it kept running after the X server ended"
    fi
  else
    fail "it did not start on the second server"
  fi
else
  fail "the second X server did not start"
fi

# ---- XScreenSaver runs it ------------------------------------------------------------------

if command -v xscreensaver >/dev/null && command -v xscreensaver-command >/dev/null; then
  home="$work/home"
  mkdir -p "$home"
  cat >"$home/.xscreensaver" <<CONF
mode: one
selected: 0
timeout: 0:30:00
lock: False
splash: False
fade: False
unfade: False
programs: "Kelvo" $saver -root \\n
CONF
  # XScreenSaver runs no modules as root: as root, the test runs it as nobody.
  as_user=()
  if [[ $(id -u) -eq 0 ]]; then
    chown -R nobody "$home"
    as_user=(runuser -u nobody --)
  fi
  xscreensaver_gone() { ! pgrep -x xscreensaver >/dev/null; }
  activated() { "${as_user[@]}" env HOME="$home" xscreensaver-command -activate >/dev/null 2>&1; }
  # XScreenSaver, not the module, sometimes never answers its first command
  # on a busy machine: it gets a second start before its part is given up.
  answered=""
  for attempt in 1 2; do
    "${as_user[@]}" env HOME="$home" xscreensaver -no-splash -verbose >"$work/xscreensaver.log" 2>&1 &
    pids+=($!)
    if poll 60 activated; then
      answered=yes
      break
    fi
    echo "XScreenSaver did not answer -activate (start $attempt); its log:"
    cat "$work/xscreensaver.log"
    pkill -TERM -x xscreensaver || true
    poll 10 xscreensaver_gone || pkill -KILL -x xscreensaver || true
  done
  if [[ -z $answered ]]; then
    echo "skipped: XScreenSaver answered none of its commands, so it could not run kelvo-saver"
  else
    hack_runs() { pgrep -f "^$saver -?-root" >/dev/null; }
    if poll 20 hack_runs; then
      pass "XScreenSaver started kelvo-saver -root"
      hack=$(pgrep -f "^$saver -?-root" | head -1)
      if tr '\0' '\n' <"/proc/$hack/environ" | grep -q "^XSCREENSAVER_WINDOW="; then
        pass "and gave it its window in XSCREENSAVER_WINDOW"
      fi
      if poll 150 shows_picture "$picture_area"; then pass "the screen shows Kelvo's picture under XScreenSaver"; else
        fail "the screen saver's screen shows no picture"
      fi
      import -window root "$work/xscreensaver.png"
      [[ -n ${KELVO_SAVER_SHOTS:-} ]] && cp "$work/xscreensaver.png" "$KELVO_SAVER_SHOTS/" || true
    else
      fail "XScreenSaver did not start kelvo-saver"
      cat "$work/xscreensaver.log"
    fi
    # On a busy machine XScreenSaver can be slow to answer, as it is to its
    # first command: the module is checked once XScreenSaver itself has gone
    # (told again by a signal, on which it also ends its module, if it has
    # not gone after half a minute).
    "${as_user[@]}" env HOME="$home" xscreensaver-command -exit >/dev/null 2>&1 || true
    if ! poll 30 xscreensaver_gone; then
      echo "XScreenSaver did not answer -exit within 30 s: sent SIGTERM"
      pkill -TERM -x xscreensaver || true
      poll 10 xscreensaver_gone || fail "XScreenSaver did not end"
    fi
    no_hack() { ! pgrep -f "^$saver -?-root" >/dev/null; }
    if poll 10 no_hack; then pass "kelvo-saver ended with XScreenSaver"; else
      fail "kelvo-saver outlived XScreenSaver"
      ps -o pid,stat,etime,wchan:20,args -C kelvo-saver,xscreensaver || true
      tail -20 "$work/xscreensaver.log"
    fi
  fi
else
  echo "skipped: XScreenSaver is not installed"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
