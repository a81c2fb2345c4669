#!/usr/bin/env bash
# Measures the processor time kelvo-saver takes while it draws its tour: on
# the root window of a 1920 x 1080 virtual screen (full screen), and in a
# window with a 612 x 612 picture, the largest the Kelvo window shows. Prints
# the average share of one core over the measured time (user + system, all
# threads), as ps and /proc count it. Not a test: the figures depend on the
# machine and on what else runs on it.
#
#   cpu_probe.sh PATH/TO/kelvo-saver PATH/TO/kelvo_saver_test_window [SECONDS]
set -euo pipefail

saver=$(realpath "$1")
test_window=$(realpath "$2")
seconds=${3:-60}
if [[ -z ${KELVO_PROBE_DISPLAY:-} ]]; then
  export KELVO_PROBE_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
ticks=$(getconf CLK_TCK)

# Processor ticks (user + system) that process $1 has used so far.
used() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Runs kelvo-saver with the given arguments for $seconds and prints its share.
measure() {
  local label=$1
  shift
  "$saver" "$@" &
  local pid=$!
  sleep 2  # start-up: memory and the first picture
  local before start
  before=$(used "$pid")
  start=${EPOCHREALTIME/./}
  sleep "$seconds"
  local after end
  after=$(used "$pid")
  end=${EPOCHREALTIME/./}
  kill -TERM "$pid"
  wait "$pid" || true
  awk -v label="$label" -v t=$((after - before)) -v hz="$ticks" -v us=$((end - start)) \
    'BEGIN { printf "%-44s %5.1f %% of one core over %d s\n", label, 100 * t / hz / (us / 1e6), us / 1e6 }'
}

echo "kelvo-saver tour, $seconds s each ($(nproc) processors)"
measure "full screen, 1920 x 1080 root window" --root --seconds 5
"$test_window" 0 0 612 612 >"${TMPDIR:-/tmp}/kelvo-probe-window" &
window_pid=$!
sleep 1
measure "612 x 612 window" --window-id "$(cat "${TMPDIR:-/tmp}/kelvo-probe-window")" --seconds 5
kill "$window_pid"
