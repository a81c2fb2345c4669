#!/usr/bin/env bash
# End-to-end test of the kelvo program on a real X display, first without and
# then with a window manager (openbox), driven with xdotool and wmctrl the way a
# user would drive it. It checks what the user sees: the window's state and
# size as the X server has them, the picture's pixels, which menu opens.
#
#   kelvo_desktop_test.sh PATH/TO/kelvo
#
# The screen is 1024 x 600, so the work area is shorter than the largest window
# with its title bar. Every wait polls for a state and gives up after a time-out.
# With the window manager the checks run at the scale factors 1, 2 and 1.5 of a
# scaled desktop: the X server counts device pixels, so every position the test
# reads or clicks is converted from the window's logical pixels.
set -euo pipefail

kelvo=$(realpath "$1")
if [[ -z ${KELVO_DESKTOP_DISPLAY:-} ]]; then
  export KELVO_DESKTOP_DISPLAY=1
  # -noreset: the X server stays as it is when its last client leaves, instead
  # of starting afresh and refusing the clients that connect meanwhile.
  exec xvfb-run -a -s "-noreset -screen 0 1024x600x24" "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_AUTO_SCREEN_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

# The scale factor in percent; 100 until a section sets another.
scale=100
# A logical length or offset in device pixels, and back (rounded).
device() { echo $((($1 * scale + 50) / 100)); }
logical() { echo $((($1 * 100 + scale / 2) / scale)); }
# How far rounding may put a device edge at a fractional scale.
rounding() { echo $((scale % 100 == 0 ? 0 : 1)); }
within() { # a b tolerance
  local difference=$(($1 - $2))
  ((difference <= $3 && -difference <= $3))
}

source "$(dirname "$0")/../../scripts/desktop_test_support.sh"

# ---- What the X server says -------------------------------------------------

# Sets X Y WIDTH HEIGHT: the client area in screen coordinates.
geometry_of() {
  eval "$(xwininfo -id "$1" | awk '
    /Absolute upper-left X/ {print "X=" $4}
    /Absolute upper-left Y/ {print "Y=" $4}
    /^  Width/ {print "WIDTH=" $2}
    /^  Height/ {print "HEIGHT=" $2}')"
}

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable"; }
maximised() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q "_NET_WM_STATE_MAXIMIZED_VERT"; }
iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: Iconic"; }

# A checksum of a screen rectangle (x y width height).
area_sum() { import -window root -crop "$3x$4+$1+$2" -depth 8 rgb:- 2>/dev/null | md5sum; }

# A checksum of a rectangle of the client area, in logical pixels.
client_sum() {
  geometry_of "$window"
  area_sum $((X + $(device "$1"))) $((Y + $(device "$2"))) "$(device "$3")" "$(device "$4")"
}

# Whether a rectangle of the client area (logical x y width height) shows
# clearly green pixels: the DEMO emblem is green, the stop octagon is not.
client_has_green() {
  geometry_of "$window"
  local count
  count=$(import -window root -crop \
    "$(device "$3")x$(device "$4")+$((X + $(device "$1")))+$((Y + $(device "$2")))" \
    -depth 8 txt:- 2>/dev/null | awk -F'[(),]' '
      /^[0-9]/ {r = $3; g = $4; b = $5; if (g > r + 50 && g > b + 50) n++}
      END {print n + 0}')
  ((count > 10))
}
demo_offered() { client_has_green 6 140 32 24; }

# Kelvo's main window, once it is shown.
main_window() { xdotool search --onlyvisible --name '^(Kelvo|Parquet) ' 2>/dev/null | head -1; }

# Kelvo's popup menu: a shown window of the program other than the main one.
menu_open() {
  local id
  for id in $(xdotool search --onlyvisible --class '^kelvo$' 2>/dev/null); do
    [[ $id != "$window" ]] && return 0
  done
  return 1
}
menu_closed() { ! menu_open; }

# The window size that hugs a square picture: as wide as the picture plus 60,
# as high as the picture plus 18 (the buttons need 218 at least), in logical
# pixels.
hugs_square_picture() {
  geometry_of "$window"
  local side=$(($(logical "$WIDTH") - 60))
  local height=$((side + 18))
  ((height < 218)) && height=218
  within "$(logical "$HEIGHT")" "$height" "$(rounding)"
}

# Whether the window's bottom-right corner shows the dialog, not an unpainted band.
corner_painted() {
  geometry_of "$window"
  [[ $(pixel $((X + WIDTH - 4)) $((Y + HEIGHT - 4))) == "$face" ]]
}

# Whether the whole frame of the window lies on the screen.
on_screen() {
  geometry_of "$window"
  local left right top bottom
  read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  ((X - left >= 0 && Y - top >= 0 && X + WIDTH + right <= screen_width &&
    Y + HEIGHT + bottom <= screen_height))
}

start_kelvo() {
  QT_SCALE_FACTOR=$(awk -v s="$scale" 'BEGIN {print s / 100}') "$kelvo" >/dev/null 2>&1 &
  kelvo_pid=$!
  pids+=("$kelvo_pid")
  window=
  poll 30 eval 'window=$(main_window); [[ -n $window ]]' || {
    fail "the window did not appear"
    exit 1
  }
  poll 10 viewable "$window" || fail "the window is not viewable"
  geometry_of "$window"
  # The empty picture shows the button face; the frame margin inside it too.
  local inside_x inside_y
  inside_x=$(device 60) inside_y=$(device 20)
  poll 10 eval '[[ -n $(pixel $((X + inside_x)) $((Y + inside_y))) ]]' || fail "the window's face cannot be read"
  face=$(pixel $((X + inside_x)) $((Y + inside_y)))
}

ended() { ! kill -0 "$kelvo_pid" 2>/dev/null; }

# Ends the program as a user would: one Escape ends the dialog. Kills it when
# it does not end, which is a failure.
stop_kelvo() {
  close_menu
  focus_kelvo
  xdotool key Escape
  if ! poll 10 ended; then
    fail "one Escape did not end the program${1:+ ($1)}"
    kill "$kelvo_pid" 2>/dev/null || true
  fi
  wait "$kelvo_pid" 2>/dev/null || true
}

click_client() { # logical x y [button]
  geometry_of "$window"
  xdotool mousemove $((X + $(device "$1"))) $((Y + $(device "$2"))) click "${3:-1}"
}

focus_kelvo() {
  xdotool windowactivate --sync "$window" 2>/dev/null ||
    xdotool windowfocus --sync "$window" 2>/dev/null || fail "the window cannot take the focus"
}

# The menu is shown; then a moment for Qt to take it as the popup that gets
# the keys. Nothing outside the program tells that moment (the X input focus
# stays on the main window): without it, an Escape sent at once closed the
# menu but left the next right-click without one, about one run in three.
menu_ready() { poll 10 menu_open && sleep 0.3; }

open_menu_by_right_click() {
  click_client 150 100 3
  menu_ready
}

# Escape closes an open menu; without one it would end the dialog.
close_menu() {
  menu_open || return 0
  xdotool key Escape
  poll 10 menu_closed || fail "Escape does not close Kelvo's menu"
}

# ---- Without a window manager -------------------------------------------------

start_kelvo
focus_kelvo
xdotool key alt+space
if menu_ready; then pass "Alt+Space opens Kelvo's menu without a window manager"; else
  fail "Alt+Space opens no menu without a window manager"
fi
close_menu

# Minimize where nothing can take the window's icon: the window must not claim
# to be minimised (drawing the emblem) while it stays on the screen.
# Minimize is grayed there, so n leaves the menu open; Escape then closes it,
# after the n has been handled.
open_menu_by_right_click || fail "right-click opens no menu without a window manager"
xdotool key n
close_menu
geometry_of "$window"
centre_x=$((X + WIDTH / 2))
centre_y=$((Y + HEIGHT / 2))
if viewable "$window" && poll 3 eval '[[ $(pixel $centre_x $centre_y) == "$face" ]]'; then
  pass "Minimize without a window manager leaves the picture showing"
else
  fail "Minimize without a window manager: the window stays and shows $(pixel $centre_x $centre_y), not the picture"
fi
stop_kelvo

# ---- With openbox ---------------------------------------------------------------

# The manager announces itself on the root window once it manages the screen.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
openbox_log=$(mktemp)
openbox --sm-disable >"$openbox_log" 2>&1 &
pids+=($!)
if ! poll 60 wm_running; then
  fail "openbox did not start; its last words:"
  cat "$openbox_log"
  exit 1
fi
rm -f "$openbox_log"
read -r screen_width screen_height < <(xwininfo -root | awk '/^  Width/ {w = $2} /^  Height/ {h = $2} END {print w, h}')

# The picture: logical 48,6 at the start size 204 x 204.
picture_sum() { client_sum 48 6 204 204; }

# The window's first appearance at the current scale: inside the screen, at
# the logical start size, with the intro still offered a few seconds later.
check_start() {
  if poll 5 on_screen; then pass "the window opens inside the screen"; else
    fail "the window opens at $X,$Y (${WIDTH}x$HEIGHT), not inside the ${screen_width}x$screen_height screen"
  fi
  geometry_of "$window"
  if within "$WIDTH" "$(device 264)" "$(rounding)" && within "$HEIGHT" "$(device 222)" "$(rounding)"; then
    pass "the window opens at the logical size 264x222 (${WIDTH}x$HEIGHT device pixels)"
  else
    fail "the window opens at ${WIDTH}x$HEIGHT device pixels, not the logical 264x222"
  fi
  # Nothing to wait for here: what is checked is that nothing changes while
  # the user looks for two seconds.
  sleep 2
  geometry_of "$window"
  if demo_offered && within "$WIDTH" "$(device 264)" "$(rounding)"; then
    pass "the intro stays offered and the window keeps its size"
  else
    fail "after 2 s: DEMO offered: $(demo_offered && echo yes || echo no), the window ${WIDTH}x$HEIGHT"
  fi
}

# Minimize from Kelvo's menu, idle or while a drawing runs ($1 says which).
check_menu_minimise() {
  if ! open_menu_by_right_click; then
    fail "right-click opens no menu to minimise from ($1)"
    return
  fi
  xdotool key n
  if poll 5 iconic "$window" && ! viewable "$window"; then pass "Minimize from Kelvo's menu minimises ($1)"; else
    fail "Minimize from Kelvo's menu leaves the window on the screen ($1):$(xprop -id "$window" WM_STATE _NET_WM_STATE | tr -s '\n\t' ' ')"
  fi
  wmctrl -ia "$window"
  poll 5 viewable "$window" || fail "the window did not come back"
  poll 5 corner_painted || true
}

# Whether a drawing runs: the picture changes within a few seconds.
picture_changes() {
  local before
  before=$(picture_sum)
  poll 5 eval '[[ $(picture_sum) != "$before" ]]'
}

# Drags of every edge and corner. The handles lie on openbox's frame: a
# 1-pixel border, the title bar above, a handle with corner grips below. The
# two edges away from the dragged ones must stay where they were, and the
# window must hug a square picture, also a while after the drag.
settled() {
  geometry_of "$window"
  local stamp="$X $Y $WIDTH $HEIGHT"
  # Settled: the same geometry a moment apart (polled by the callers).
  sleep 0.3
  geometry_of "$window"
  [[ $stamp == "$X $Y $WIDTH $HEIGHT" ]] && hugs_square_picture
}
drag() { # name, the edges that must stay, movement right and down (device pixels)
  local name=$1 kept=$2 dx=$3 dy=$4 frame_left frame_right frame_top frame_bottom
  read -r frame_left frame_right frame_top frame_bottom < <(
    xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  geometry_of "$window"
  local left=$X top=$Y right=$((X + WIDTH)) bottom=$((Y + HEIGHT)) size="${WIDTH}x$HEIGHT"
  # The handle: on the frame's outer edge, in the middle of the dragged side.
  local hx=$((WIDTH / 2)) hy=$((HEIGHT / 2))
  [[ $name == *left* ]] && hx=$((-frame_left))
  [[ $name == *right* ]] && hx=$((WIDTH + frame_right - 1))
  [[ $name == *top* ]] && hy=$((-frame_top))
  [[ $name == *bottom* ]] && hy=$((HEIGHT + frame_bottom - 2))
  # The manager takes the drag on the first move with the button down and
  # resizes the window on moves after that, from the pointer's place. So the
  # pointer goes all the way, and moves there and back by a pixel until the
  # window follows, before the button is let go.
  local stamp="$X $Y $WIDTH $HEIGHT"
  following() {
    geometry_of "$window"
    [[ "$X $Y $WIDTH $HEIGHT" != "$stamp" ]] && return 0
    xdotool mousemove_relative -- 1 1 mousemove_relative -- -1 -1
    return 1
  }
  xdotool mousemove $((X + hx)) $((Y + hy)) mousedown 1 \
    mousemove_relative -- $((dx / 2)) $((dy / 2)) \
    mousemove_relative -- $((dx - dx / 2)) $((dy - dy / 2))
  poll 10 following || fail "$name drag: the window does not follow the pointer"
  xdotool mouseup 1
  geometry_of "$window"
  if ! poll 5 settled; then
    geometry_of "$window"
    fail "$name drag: the window is ${WIDTH}x${HEIGHT}, which does not hug a square picture"
    return
  fi
  geometry_of "$window"
  local problems="" tolerance
  tolerance=$(rounding)
  [[ ${WIDTH}x$HEIGHT != "$size" ]] || problems+=" the size did not change"
  [[ $kept != *left* ]] || within "$X" "$left" "$tolerance" || problems+=" the left edge moved"
  [[ $kept != *right* ]] || within $((X + WIDTH)) "$right" "$tolerance" || problems+=" the right edge moved"
  [[ $kept != *top* ]] || within "$Y" "$top" "$tolerance" || problems+=" the top edge moved"
  [[ $kept != *bottom* ]] || within $((Y + HEIGHT)) "$bottom" "$tolerance" || problems+=" the bottom edge moved"
  poll 5 corner_painted || problems+=" an unpainted band at the bottom right"
  # A size fight shows a while later: the window must stay as it settled.
  local settled_at="$X $Y $WIDTH $HEIGHT"
  sleep 1
  geometry_of "$window"
  [[ "$X $Y $WIDTH $HEIGHT" == "$settled_at" ]] || problems+=" it jumped from $settled_at to $X $Y $WIDTH $HEIGHT a second later"
  if [[ -z $problems ]]; then
    pass "$name drag: $size to ${WIDTH}x$HEIGHT"
  else
    fail "$name drag: $size to ${WIDTH}x$HEIGHT at $X,$Y:$problems"
  fi
}

# Maximise from Kelvo's menu on a work area shorter than the largest window
# with its title bar: the whole frame must lie inside the work area, and the
# picture inside the window.
check_maximise() {
  geometry_of "$window"
  local before="${WIDTH}x$HEIGHT" work_top work_height frame_top frame_bottom
  open_menu_by_right_click || fail "right-click opens no menu to maximise from"
  xdotool key x # "Ma&ximize"
  read -r _ work_top _ work_height _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
  grown() { settled && [[ ${WIDTH}x$HEIGHT != "$before" ]]; }
  if ! poll 10 grown; then
    fail "Maximize from Kelvo's menu: the window stays ${WIDTH}x$HEIGHT"
    return
  fi
  # The manager may draw a maximised window without its border.
  read -r _ _ frame_top frame_bottom < <(
    xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  local frame_y=$((Y - frame_top)) frame_height=$((HEIGHT + frame_top + frame_bottom))
  # The limit counts the frame's usual border, which a maximised frame may lack.
  if ((frame_y >= work_top && frame_y + frame_height <= work_top + work_height &&
    frame_height >= work_height - $(device 8))) && maximised "$window"; then
    pass "the maximised frame ${WIDTH}x$frame_height lies in the work area and fills its height"
  else
    fail "maximised: the frame spans y=$frame_y..$((frame_y + frame_height)), the work area $work_top..$((work_top + work_height)); $(xprop -id "$window" _NET_WM_STATE)"
  fi
}

for scale in 100 200 150; do
  echo "--- scale factor $(awk -v s="$scale" 'BEGIN {print s / 100}') ---"
  start_kelvo
  focus_kelvo
  check_start

  # The keys for the menu under a window manager (Alt+Space is the manager's).
  for keys in shift+F10 Menu; do
    focus_kelvo
    xdotool key "$keys"
    if menu_ready; then pass "$keys opens Kelvo's menu"; else fail "$keys opens no menu"; fi
    close_menu
  done
  if open_menu_by_right_click; then pass "right-click opens Kelvo's menu"; else fail "right-click opens no menu"; fi
  close_menu

  check_menu_minimise idle

  # Go after the program itself puts a valid number in the box: a typed 0 first
  # disables go, then the parquet view sets 100; go must start the animation.
  click_client 22 38
  xdotool key ctrl+a
  xdotool type 0
  open_menu_by_right_click || fail "right-click opens no menu to choose the parquet view"
  xdotool key p # "&Parquet"
  poll 10 menu_closed || fail "p does not close Kelvo's menu"
  click_client 22 112
  if picture_changes; then pass "go starts the parquet view after a typed 0"; else
    fail "go stays disabled after the parquet view set its number"
  fi
  click_client 22 152 # stop
  # Minimise while a set drawing runs. (In the parquet view n is also the key of
  # "&Normal colors", so there it only moves the menu's highlight.)
  open_menu_by_right_click || fail "right-click opens no menu to choose the set view"
  xdotool key m # "&Mandelbrot set"
  poll 10 menu_closed || fail "m does not close Kelvo's menu"
  click_client 22 112 # go
  picture_changes || fail "go does not start the set view"
  check_menu_minimise "while a drawing runs"
  click_client 22 152 # stop, if the run goes on after the restore

  # Room on every side of the window. A scaled window is larger on the screen,
  # so it goes nearer the top and is dragged less far.
  if ((scale == 100)); then
    xdotool windowmove "$window" 300 150
    poll 10 eval 'geometry_of "$window"; ((X >= 290))' || fail "the window did not move to 300,150"
    drag bottom-right "left top" 136 136
    drag right "left top" -40 0
    drag left "right top" 40 0
    drag bottom "left top" 0 -40
    drag top "left bottom" 0 20
    drag top-left "right bottom" -100 -100
    drag top-right "left bottom" 40 -40
    drag bottom-left "right top" 60 -60
  else
    xdotool windowmove "$window" 300 10
    poll 10 eval 'geometry_of "$window"; ((X >= 290))' || fail "the window did not move to 300,10"
    drag bottom-right "left top" 60 60
    drag top-left "right bottom" 40 40
  fi
  check_maximise

  # After a menu command and a keyboard action, one Escape still ends the program.
  focus_kelvo
  xdotool key shift+F10
  menu_ready || fail "shift+F10 opens no menu to choose the parquet view"
  xdotool key p # "&Parquet"
  poll 10 menu_closed || fail "p does not close Kelvo's menu"
  xdotool key Tab space
  stop_kelvo "after a view chosen in the menu and a key"
done

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all desktop checks passed"
