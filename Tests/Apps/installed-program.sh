#!/usr/bin/env bash
# Installs the built program into a temporary prefix and runs its commands there, and the build
# tree's program directly, from a working folder outside both trees with DUSKVANE_RESOURCES unset:
# each must find its resources on its own.
#   installed-program.sh CMAKE BUILD-DIR BUILT-PROGRAM
set -euo pipefail
cmake=$1
build=$2
built=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/duskvane-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
mkdir -p "$work/run" "$work/config" "$work/bare"
cd "$work/run"
unset DUSKVANE_RESOURCES
# play keeps its preferences; they stay in the test's folder.
export XDG_CONFIG_HOME=$work/config

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# run NAME EXPECTED-STATUS COMMAND...: the status, the output in $work/NAME.out and .err.
run() {
    local name=$1 expected=$2 status=0
    shift 2
    "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
    if [ "$status" != "$expected" ]; then
        fail "$name: exit $status, not $expected: $*"
        sed 's/^/    /' "$work/$name.err" >&2
    fi
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
installed=$prefix/bin/duskvane
[ -x "$installed" ] || { echo "FAIL: nothing installed at $installed" >&2; exit 1; }

run battle 0 "$installed" battle
grep -q '^result .* at tick [0-9]*$' "$work/battle.out" || fail "battle: no result line"
grep -q 'Running' "$work/battle.out" && fail "battle: the default battle did not run to its end"

run record 0 "$installed" battle last-harbor --ticks 600 --record "$work/run.rec"
run replay 0 "$installed" replay "$work/run.rec"
grep -q '^replay ok' "$work/replay.out" || fail "replay: $(cat "$work/replay.out")"

packed=$prefix/share/duskvane/Resources/Scenarios/harbour-delta.json
run check 0 "$installed" check-scenario "$packed"
[ "$(cat "$work/check.out")" = "ok" ] || fail "check-scenario: $(cat "$work/check.out")"

run play 0 "$installed" play --headless --frames 5

# The build tree's program, run directly, replays what the installed one recorded.
run built-battle 0 "$built" battle --ticks 300
run built-replay 0 "$built" replay "$work/run.rec"
grep -q '^replay ok' "$work/built-replay.out" || fail "built replay: $(cat "$work/built-replay.out")"

# A variable that names a folder without resources is refused on one line, never passed over.
DUSKVANE_RESOURCES=$work/bare run bare 1 "$installed" battle
[ "$(cat "$work/bare.err")" = "duskvane battle: DUSKVANE_RESOURCES names $work/bare, which holds no resources" ] ||
    fail "bare root: $(cat "$work/bare.err")"

if [ "$failures" != 0 ]; then
    exit 1
fi
echo "the installed program and the build tree's find their resources"
