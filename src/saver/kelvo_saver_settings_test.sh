#!/usr/bin/env bash
# Checks the screen saver's settings description of kelvo-saver: it is well
# formed XML, every argument it can put on the command line is one the
# program accepts, and every option of the program (besides where it draws
# and its help) is offered in it.
#
#   kelvo_saver_settings_test.sh PATH/TO/kelvo-saver PATH/TO/kelvo-saver.xml
set -euo pipefail

saver=$1
xml=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if xmllint --noout "$xml"; then echo "ok: well formed"; else fail "not well formed"; fi
name=$(xmllint --xpath 'string(/screensaver/@name)' "$xml")
# The settings dialog finds the description by the command's first word.
[[ $name == kelvo-saver ]] && echo "ok: the module is called kelvo-saver" || fail "the module is called '$name'"
[[ $(basename "$xml") == "$name.xml" ]] || fail "the file is not called $name.xml"

# Each argument the dialog can give: the command's, each choice's and each
# number's (its % replaced by the default, the lowest and the highest value).
mapfile -t choices < <(xmllint --xpath '//option/@arg-set' "$xml" 2>/dev/null |
  sed -n 's/^ *arg-set="\(.*\)"$/\1/p')
mapfile -t numbers < <(xmllint --xpath '//number' "$xml" | sed -n 's/.*arg="\([^"]*\)".*/\1/p')
command_arg=$(xmllint --xpath 'string(//command/@arg)' "$xml")
lines=("$command_arg")
lines+=("${choices[@]}")
for number in "${numbers[@]}"; do
  for value in default low high; do
    v=$(xmllint --xpath "string(//number[@arg='$number']/@$value)" "$xml")
    lines+=("$command_arg ${number//%/$v}")
  done
done
((${#choices[@]} >= 12)) || fail "only ${#choices[@]} choices found"

# Without a display the program gets as far as opening it: status 1 means the
# arguments were accepted, status 2 that they were refused.
for line in "${lines[@]}"; do
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY -u XSCREENSAVER_WINDOW "$saver" $line >/dev/null 2>"${TMPDIR:-/tmp}/kelvo-saver-settings.err" || status=$?
  if [[ $status -eq 1 ]]; then echo "ok: accepted: $line"; else
    fail "'$line' gave status $status: $(cat "${TMPDIR:-/tmp}/kelvo-saver-settings.err")"
  fi
done
# The check above can fail: a wrong argument is refused.
status=0
env -u DISPLAY "$saver" --view set --drawing 7 >/dev/null 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "a wrong argument gave status $status, not 2"

# Every option of the program is offered, except where it draws and --help.
offered=$(xmllint --xpath '//@arg | //@arg-set' "$xml")
for option in $("$saver" --help | grep -o -- '--[a-z-]*' | sort -u); do
  case $option in --root | --window-id | --help) continue ;; esac
  if grep -q -- "$option" <<<"$offered"; then echo "ok: $option is offered"; else fail "$option is not offered"; fi
done

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
