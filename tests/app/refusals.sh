#!/usr/bin/env bash
# What the game refuses to start with: option values it cannot use end at status 2 with the
# usage line; a damaged or incomplete controls file ends at status 1 with one line naming it.
set -uo pipefail
game=$1
resources=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# flag value
bad_options=(
  "--seconds 1e18"
  "--seconds 1e300"
  "--seconds 31536001"
  "--seconds 0x10"
  "--seconds inf"
  "--seed 2.7"
  "--seed 1e3"
  "--seed -1"
  "--frames 0x10"
)
for case in "${bad_options[@]}"; do
  # shellcheck disable=SC2086
  "$game" --headless $case --data-dir "$dir/data" >"$dir/out" 2>&1
  status=$?
  if [[ $status -ne 2 ]] || ! grep -q "^usage: korvane" "$dir/out"; then
    echo "$case: status $status, expected 2 with the usage line"; cat "$dir/out"; failed=1
  fi
done
"$game" --headless --data-dir "" >"$dir/out" 2>&1
status=$?
if [[ $status -ne 2 ]] || ! grep -q "^usage: korvane" "$dir/out"; then
  echo "--data-dir \"\": status $status, expected 2 with the usage line"; cat "$dir/out"; failed=1
fi

# A copy of the shipped data with the controls file broken in each way.
controls_cases=(truncated not-an-object no-player-map no-jump-action)
for case in "${controls_cases[@]}"; do
  rm -rf "$dir/res"
  cp -r "$resources" "$dir/res"
  python3 - "$dir/res/input/GameControls.json" "$case" <<'PY'
import json, sys
path, case = sys.argv[1], sys.argv[2]
text = open(path).read()
if case == "truncated":
    text = text[: len(text) // 3]
elif case == "not-an-object":
    text = "[1, 2, 3]"
else:
    asset = json.loads(text)
    if case == "no-player-map":
        asset["maps"] = [m for m in asset["maps"] if m["name"] != "Player"]
    else:
        for m in asset["maps"]:
            if m["name"] == "Player":
                m["actions"] = [a for a in m["actions"] if a["name"] != "Jump"]
    text = json.dumps(asset)
open(path, "w").write(text)
PY
  KORVANE_RESOURCES="$dir/res" "$game" --headless --seconds 1 --data-dir "$dir/data" >"$dir/out" 2>&1
  status=$?
  lines=$(grep -c "GameControls.json' cannot be used" "$dir/out")
  if [[ $status -ne 1 || $lines -ne 1 ]]; then
    echo "controls $case: status $status with $lines lines naming the file, expected 1 and 1"; cat "$dir/out"; failed=1
  fi
done

[[ $failed -eq 0 ]] && echo "refusals: ok"
exit $failed
