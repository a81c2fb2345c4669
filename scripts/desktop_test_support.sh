# What the desktop tests share: the count of failed checks, the processes to
# end on exit, waiting for a state, and reading the screen. Sourced by the
# desktop tests of kelvo (src/app), kelvo-saver (src/saver) and the About box
# (src/infowin); a test sets `shot_prefix` to name the screenshots it keeps of
# failures.

failures=0
# The processes the test started: on exit each is ended by its id, and no
# other process is touched.
pids=()
shot_prefix=fail
end_started() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap end_started EXIT

# Counts a failed check; with KELVO_DESKTOP_SHOTS set to a folder, keeps a
# screenshot of the moment.
fail() {
  echo "FAIL: $* (at ${SECONDS}s)"
  if [[ -n ${KELVO_DESKTOP_SHOTS:-} ]]; then
    import -window root "$KELVO_DESKTOP_SHOTS/$shot_prefix-$failures.png"
  fi
  failures=$((failures + 1))
}
pass() { echo "ok: $* (at ${SECONDS}s)"; }

# Runs the command until it succeeds, every 0.1 s, for at most $1 seconds (a
# decimal fraction allowed), and at least once.
poll() {
  local whole=${1%%.*} fraction=
  [[ $1 == *.* ]] && fraction=${1#*.}
  fraction=${fraction}000000
  local deadline=$((${EPOCHREALTIME/./} + whole * 1000000 + 10#${fraction:0:6}))
  shift
  while true; do
    if "$@"; then return 0; fi
    ((${EPOCHREALTIME/./} < deadline)) || return 1
    sleep 0.1
  done
}

# The colour of one screen pixel as "r,g,b".
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/^0,0: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# The X server takes clients before the test starts any: xvfb-run reports the
# server started, yet on a loaded machine its first client has been refused.
display_answers() { xprop -root >/dev/null 2>&1; }
if [[ -n ${DISPLAY:-} ]] && ! poll 30 display_answers; then
  echo "FAIL: the X server on $DISPLAY does not answer"
  exit 1
fi
