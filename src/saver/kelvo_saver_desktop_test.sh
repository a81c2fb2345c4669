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
  # -noreset: the X server stays as it is when its last client leaves, instead
  # of starting afresh and refusing the clients that connect meanwhile.
  exec xvfb-run -a -s "-noreset -ac -screen 0 1024x768x24" "$0" "$@"
fi
unset XSCREENSAVER_WINDOW

source "$(dirname "$0")/../../scripts/desktop_test_support.sh"
shot_prefix=saver-fail
work=$(mktemp -d)
chmod 755 "$work"
trap 'end_started; rm -rf "$work"' EXIT

# The number of colours in a region of the screen: WIDTHxHEIGHT+X+Y.
colours() { import -window root -crop "$1" +repage png:- 2>/dev/null | identify -format "%k" -; }
# Whether process $1 has ended; one that has ended but waits for its parent
# to collect its status counts as ended. Read with shell builtins only: a
# time measured with it counts no process starts.
gone() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
  [[ ${stat##*) } == Z* ]]
}
alive() { ! gone "$1"; }

# Waits for process $1, a child of this shell, to end, at most $2 seconds;
# sets status to its exit status, or to "still running".
status_within() {
  local pid=$1 deadline=$((${EPOCHREALTIME/./} + $2 * 1000000))
  status=0
  while ((${EPOCHREALTIME/./} < deadline)); do
    if gone "$pid"; then
      wait "$pid" || status=$?
      return
    fi
    sleep 0.02
  done
  status="still running"
}

# Whether the region $2 (WIDTHxHEIGHT+X+Y) of the screenshot $1 shows a
# picture of the program. The tour begins with the set view's first drawing:
# the set in black on a cream ground, its exponent growing frame by frame, so
# that every frame has a shape of its own in just these two colours. Such a
# picture has the ground in its four corners and the set at its centre, and
# the set is a shape inside it, no band or rectangle: less than nine tenths
# of the box around it. The tour's later stops show more colours than a fill
# and a border.
shows_picture_in() {
  local shot=$1 area=$2 count corners centre box black
  read -r count corners centre < <(convert "$shot" -crop "$area" +repage -format \
    '%k %[pixel:p{0,0}]%[pixel:p{w-1,0}]%[pixel:p{0,h-1}]%[pixel:p{w-1,h-1}] %[pixel:p{w/2,h/2}]\n' info:)
  ((count > 4)) && return 0
  local ground='srgb(255,255,192)'
  [[ $count == 2 && $corners == "$ground$ground$ground$ground" && $centre == 'srgb(0,0,0)' ]] || return 1
  # The set's pixels white on black: the box around them and their number.
  read -r box black < <(convert "$shot" -crop "$area" +repage -fill white -opaque black \
    -fill black +opaque white -format '%@ %[fx:round(mean*w*h)]\n' info: 2>/dev/null)
  local width=${box%%x*} rest=${box#*x}
  local height=${rest%%+*}
  ((black > 0 && black * 10 < width * height * 9))
}
shows_picture() {
  import -window root "$work/region.png"
  shows_picture_in "$work/region.png" "$1"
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
  shows_picture_in "$work/root-2.png" "$picture_area" || return 1
  [[ -z ${1:-} ]] && return 0
  local difference
  difference=$(compare -metric AE "$1" "$work/root-2.png" null: 2>&1 || true)
  [[ ${difference%% *} != 0 ]]
}
if poll 60 new_picture; then
  mv "$work/root-2.png" "$work/root-1.png"
  pass "the root window shows a picture ($(identify -format "%k" "$work/root-1.png") colours)"
  # The tour stays on its first drawing for a minute: its exponent moves on
  # frame by frame, each frame a picture of its own.
  if poll 60 new_picture "$work/root-1.png"; then
    pass "then it shows another picture ($(identify -format "%k" "$work/root-2.png") colours)"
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
kill -TERM "$root_pid" 2>/dev/null || true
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
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable"; }
window_shown() { [[ -s $work/window-id ]] && viewable "$(cat "$work/window-id")"; }
if ! poll 10 window_shown; then
  fail "the test window is not on the screen"
  exit 1
fi
window=$(cat "$work/window-id")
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
kill "$window_pid" 2>/dev/null || true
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
  # The keys go to the window that has the input focus.
  focus_own() {
    xdotool windowfocus --sync "$own" 2>/dev/null || true
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$own" ]]
  }
  poll 10 focus_own || fail "its own window does not take the input focus"
  # F11 without a window manager: the window covers the screen.
  xdotool key F11
  full_screen() { xwininfo -id "$own" | grep -q "Width: 1024" && xwininfo -id "$own" | grep -q "Height: 768"; }
  if poll 10 full_screen; then pass "F11 made it full screen"; else fail "F11 did not make it full screen"; fi
  poll 10 focus_own || fail "its full-screen window does not keep the input focus"
  xdotool key q
  status_within "$own_pid" 5
  if [[ $status == 0 ]]; then pass "q closed its window with status 0"; else fail "q: status $status"; fi
else
  fail "its own window did not appear"
fi
# What q did not end ends here, so that the next window found is the next program's.
if ! gone "$own_pid"; then
  kill "$own_pid" 2>/dev/null || true
  status_within "$own_pid" 10
fi

# SIGINT, as Ctrl-C in a terminal, ends it with status 0 too.
"$saver" --view set --drawing 1 &
int_pid=$!
pids+=("$int_pid")
# It runs once its window shows its picture: more than the black it starts with.
drawing_in_own() { find_own && (($(import -window "$own" png:- 2>/dev/null | identify -format "%k" -) > 1)); }
if ! poll 60 drawing_in_own; then
  fail "the window of the program to interrupt shows no picture"
elif ! alive "$int_pid"; then
  fail "the program to interrupt ended by itself"
else
  start=${EPOCHREALTIME/./}
  kill -INT "$int_pid"
  status_within "$int_pid" 5
  took=$(((${EPOCHREALTIME/./} - start) / 1000))
  if [[ $status == 0 ]] && ((took < 1000)); then pass "SIGINT ended it in $took ms with status 0"; else
    fail "SIGINT: status $status after $took ms"
  fi
fi

# ---- The end of the X server -----------------------------------------------------------

# A second server of its own, so that this one goes on for the test. It
# takes a free display number itself and writes it once it takes clients.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server_pid=$!
pids+=("$server_pid")
if poll 30 test -s "$work/display"; then
  number=$(cat "$work/display")
  DISPLAY=":$number" "$saver" --root 2>"$work/lost" &
  lost_pid=$!
  pids+=("$lost_pid")
  # It draws on the second server's root window: something other than black.
  drawing_there() { (($(DISPLAY=":$number" import -window root png:- 2>/dev/null | identify -format "%k" -) > 1)); }
  if poll 60 drawing_there && alive "$lost_pid"; then
    kill "$server_pid" 2>/dev/null || true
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

# XScreenSaver answers a command by a property on its window, and
# xscreensaver-command gives up after ten seconds without that answer. A
# daemon that is slow on a busy machine still carries the command out later,
# so a command is sent once, and whether it was carried out is read from the
# daemon's state (-time, a question that changes nothing), never by sending it
# again: a second -activate is refused as "already active".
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
# XScreenSaver runs no modules as root: as root, the test runs it as nobody,
# through a command that becomes XScreenSaver itself, so that its id is the
# daemon's.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  chown -R nobody "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
screen_saver_command() { "${as_user[@]}" env HOME="$home" xscreensaver-command "$@" 2>&1; }
# The daemon's answer to -time, kept in $answer: "... non-blanked since ...",
# or "... blanked since ..." once a module runs.
answer=""
daemon_answers() { answer=$(screen_saver_command -time) && [[ $answer == *"blanked since"* ]]; }
blanked() { daemon_answers && [[ $answer != *"non-blanked"* ]]; }
# The processes the daemon started, and theirs.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}
# Sets hack to the module that this test's XScreenSaver runs.
hack=""
find_hack() {
  local pid command
  for pid in $(descendants "$screen_saver_pid"); do
    command=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || continue
    if [[ $command == "$saver -root "* || $command == "$saver --root "* ]]; then
      hack=$pid
      return 0
    fi
  done
  return 1
}
xscreensaver_log() {
  echo "XScreenSaver's log:"
  cat "$work/xscreensaver.log"
}

if ! command -v xscreensaver >/dev/null || ! command -v xscreensaver-command >/dev/null; then
  fail "XScreenSaver is not installed (scripts/install-deps installs it)"
else
  "${as_user[@]}" env HOME="$home" xscreensaver -no-splash -verbose >"$work/xscreensaver.log" 2>&1 &
  screen_saver_pid=$!
  pids+=("$screen_saver_pid")
  if ! poll 60 daemon_answers; then
    fail "XScreenSaver did not answer -time within a minute; its last answer: $answer"
    xscreensaver_log
  else
    pass "XScreenSaver runs and answers: $answer"
    activation=$(screen_saver_command -activate) || true
    if ! poll 60 blanked; then
      fail "XScreenSaver did not blank the screen on -activate (its answer: $activation; now: $answer)"
      xscreensaver_log
    elif ! poll 60 find_hack; then
      fail "XScreenSaver did not start kelvo-saver -root"
      xscreensaver_log
    else
      pass "XScreenSaver started kelvo-saver -root (pid $hack)"
      if tr '\0' '\n' <"/proc/$hack/environ" | grep -q "^XSCREENSAVER_WINDOW="; then
        pass "and gave it its window in XSCREENSAVER_WINDOW"
      else
        fail "XScreenSaver gave kelvo-saver no XSCREENSAVER_WINDOW"
      fi
      if poll 60 shows_picture "$picture_area"; then pass "the screen shows Kelvo's picture under XScreenSaver"; else
        fail "the screen saver's screen shows no picture"
      fi
      import -window root "$work/xscreensaver.png"
      [[ -n ${KELVO_SAVER_SHOTS:-} ]] && cp "$work/xscreensaver.png" "$KELVO_SAVER_SHOTS/" || true
    fi
    # -exit ends the daemon, which ends its module. Its answer may come late
    # (see above): the daemon's end is what counts.
    exiting=$(screen_saver_command -exit) || true
    if poll 60 gone "$screen_saver_pid"; then
      wait "$screen_saver_pid" 2>/dev/null || true
      pass "XScreenSaver ended on -exit"
    else
      fail "XScreenSaver did not end on -exit (its answer: $exiting)"
      xscreensaver_log
      kill "$screen_saver_pid" 2>/dev/null || true
    fi
    if [[ -n $hack ]]; then
      if poll 10 gone "$hack"; then pass "kelvo-saver ended with XScreenSaver"; else
        fail "kelvo-saver outlived XScreenSaver"
        ps -o pid,stat,etime,wchan:20,args -p "$hack" || true
        xscreensaver_log
      fi
    fi
  fi
fi

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
