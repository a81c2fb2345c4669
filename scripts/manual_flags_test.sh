#!/usr/bin/env bash
# Checks that a program's manual page and its --help name the same flags:
# every --flag that --help shows is in the page, and every --flag the page
# names is one --help shows.
#
#   manual_flags_test.sh PATH/TO/PROGRAM PATH/TO/PAGE
set -euo pipefail

program=$1
page=$2
failures=0

help_flags=$("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
# The page writes a dash as \- ; other programs' flags that it names (cmake's
# --install) are left out, and single-dash ones (ffmpeg's) do not match.
page_flags=$(sed 's/\\-/-/g; s/cmake --[a-z-]*//g' "$page" | grep -o -- '--[a-z][a-z-]*' | sort -u)

for flag in $help_flags; do
  if grep -qx -- "$flag" <<<"$page_flags"; then echo "ok: the page names $flag"; else
    echo "FAIL: --help shows $flag, the page does not"
    failures=$((failures + 1))
  fi
done
for flag in $page_flags; do
  if ! grep -qx -- "$flag" <<<"$help_flags"; then
    echo "FAIL: the page names $flag, --help does not"
    failures=$((failures + 1))
  fi
done
if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
