#!/usr/bin/env bash
# quaverline-render.exe and quaverline-analyze.exe under Wine, as a Windows
# user runs them: the same WAV, byte for byte, and the same figures as the
# Linux tools give for the same arguments; a plot; and the refusals that keep
# the user's files (exit status 2, nothing written).
#   $1  quaverline-render.exe, $2 quaverline-analyze.exe
#   $3  the Linux quaverline-render, $4 the Linux quaverline-analyze
#   $5  scripts/wine-run
set -euo pipefail
render=$1
analyze=$2
linux_render=$3
linux_analyze=$4
wine_run=$5

fail()
{
    echo "FAILED: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for arguments in "--tempo 97 --time-signature 7/8 --bit-depth 24" \
    "--resolution 4 --shape square --width 10 --right run --offset -3"; do
    # shellcheck disable=SC2086
    "$wine_run" "$render" $arguments --output windows.wav --plot windows.png > render.log 2>&1 ||
        fail "quaverline-render.exe $arguments: $(cat render.log)"
    # shellcheck disable=SC2086
    "$linux_render" $arguments --output linux.wav > /dev/null
    cmp -s windows.wav linux.wav || fail "quaverline-render.exe $arguments wrote other samples than on Linux"
    [ "$(head -c 4 windows.png | tail -c 3)" = PNG ] || fail "no PNG plot"

    "$wine_run" "$analyze" windows.wav --json windows.json --plot analysis.png > analyze.log 2>&1 ||
        fail "quaverline-analyze.exe: $(cat analyze.log)"
    "$linux_analyze" windows.wav --json linux.json > /dev/null
    diff <(tr -d '\r' < windows.json) linux.json > /dev/null || fail "quaverline-analyze.exe's figures differ from Linux's"
    [ "$(head -c 4 analysis.png | tail -c 3)" = PNG ] || fail "no PNG analysis plot"
done

# What must be refused, with nothing written.
mkdir folder
echo mine > keep.wav
refused()
{
    local status=0
    "$wine_run" "$@" > refused.log 2>&1 || status=$?
    [ "$status" -eq 2 ] || fail "$* ended with $status: $(cat refused.log)"
}
refused "$render" --output folder
refused "$render" --output keep.wav --plot ./keep.wav
refused "$analyze" windows.wav --json windows.wav
refused "$render" --output missing/deeper/x.wav --tempo 0
[ "$(cat keep.wav)" = mine ] || fail "a refused run wrote over keep.wav"
[ ! -e missing ] || fail "a refused run made a folder"
[ -z "$(ls -A folder)" ] || fail "a refused run wrote into a folder"
echo "tools OK"
