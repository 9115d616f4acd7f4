#!/usr/bin/env bash
# Three headless runs against one data folder: the launch flags end at 0 and the
# first launch's date is well formed.
set -euo pipefail
game=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for run in 1 2 3; do
  "$game" --headless --seconds 5 --data-dir "$dir" --seed "$run" >/dev/null
done
python3 - "$dir/settings.db" <<'PY'
import re, sqlite3, sys
rows = dict((k, (kind, v)) for k, kind, v in sqlite3.connect(sys.argv[1]).execute("select key, kind, value from prefs"))
assert rows["fp"] == ("int", 0), rows
assert rows["sp"] == ("int", 0), rows
kind, date = rows["fpDate"]
assert kind == "string" and re.fullmatch(r"\d\d/\d\d/\d{4} \d\d:\d\d:\d\d", date), date
PY
"$game" --help | grep -q -- "--headless"
if "$game" --no-such-flag 2>/dev/null; then echo "an unknown flag must fail"; exit 1; fi
# A window nobody can see is refused in one line, and the probe says the same.
if SDL_VIDEODRIVER=offscreen "$game" --frames 1 --data-dir "$dir" >"$dir/out" 2>"$dir/err"; then
  echo "a run on the offscreen video driver must fail"; exit 1
fi
grep -q 'No display: the video driver is "offscreen"' "$dir/err"
if SDL_VIDEODRIVER=dummy "$game" --probe-window 2>/dev/null; then echo "the probe must fail without a display"; exit 1; fi
# Information on standard output, warnings and errors on standard error.
"$game" --headless --seconds 1 --data-dir "$dir" >"$dir/out" 2>"$dir/err"
grep -q '\[info\]' "$dir/out"
if grep -q '\[warning\]\|\[error\]' "$dir/out"; then echo "warnings belong on standard error"; exit 1; fi
echo "three launches: ok"
