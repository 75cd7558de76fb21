#!/usr/bin/env bash
# The Windows installer under Wine, in a scratch prefix, as a studio deploys
# it: a silent install puts every file where it belongs, the same files as the
# zip's, and registers the uninstaller; the Windows host tests load the installed VST 2.4 DLL and VST3
# bundle; a second install over it upgrades in place into the remembered
# folder; a silent uninstall removes exactly the installed files and leaves
# the user's and another vendor's.
#   $1  the installer
#   $2  the Windows test program for Quaverline, $3 for Quaverline Sync
#   $4  scripts/wine-run
#   $5  the zip
# Run on an X display (xvfb-run): the prefix's programs, the installer's and
# the host tests' windows, all share the one the prefix starts on.
set -euo pipefail
setup=$1
host_tests=$2
sync_host_tests=$3
wine_run=$4
zip=$5

fail()
{
    echo "FAILED: $*" >&2
    exit 1
}

[ -f "$setup" ] || fail "no installer at $setup (scripts/package makes it)"
[ -n "${DISPLAY:-}" ] || fail "no X display (run under xvfb-run)"
export QUAVERLINE_WINE_PREFIX
QUAVERLINE_WINE_PREFIX=$(mktemp -d)
trap 'WINEPREFIX="$QUAVERLINE_WINE_PREFIX" /usr/lib/wine/wineserver -k 2> /dev/null || true; rm -rf "$QUAVERLINE_WINE_PREFIX"' EXIT

wine()
{
    "$wine_run" "$@"
}
# Waits until every program of the prefix has ended (the uninstaller runs as a copy of itself).
wine_wait()
{
    WINEPREFIX="$QUAVERLINE_WINE_PREFIX" /usr/lib/wine/wineserver -w
}
registry_value()
{
    wine reg query "$1" /v "$2" 2> /dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

wine wineboot --init > /dev/null 2>&1
wine_wait
c="$QUAVERLINE_WINE_PREFIX/drive_c"
vst3="$c/Program Files/Common Files/VST3"
vst2="$c/Audio/VST2"
program="$c/Program Files/Quaverline"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quaverline'

# What the user and another vendor have there already.
mkdir -p "$vst3/Other.vst3/Contents/x86_64-win" "$vst2"
echo theirs > "$vst3/Other.vst3/Contents/x86_64-win/Other.vst3"
echo theirs > "$vst2/other_vendor.dll"

wine "$setup" /S '/VST2DIR=C:\Audio\VST2' > /dev/null 2>&1 || fail "the silent install failed"
wine_wait
installed=(
    "$vst3/Quaverline.vst3/Contents/x86_64-win/Quaverline.vst3"
    "$vst3/QuaverlineSync.vst3/Contents/x86_64-win/QuaverlineSync.vst3"
    "$vst2/quaverline_win_64.dll"
    "$vst2/quaverline_sync_win_64.dll"
    "$program/README.md"
    "$program/CHANGELOG.md"
    "$program/LICENSE.txt"
    "$program/quaverline-render.exe"
    "$program/quaverline-analyze.exe"
    "$program/Uninstall.exe"
)
for file in "${installed[@]}"; do
    [ -f "$file" ] || fail "not installed: $file"
done
# The zip holds the same files, byte for byte.
unzip -q "$zip" -d "$QUAVERLINE_WINE_PREFIX/zip"
portable=("$QUAVERLINE_WINE_PREFIX"/zip/*)
for file in "${installed[@]}"; do
    case "$file" in
        "$vst3"/*) in_zip="VST3/${file#"$vst3"/}" ;;
        "$vst2"/*) in_zip="VST/${file#"$vst2"/}" ;;
        */Uninstall.exe) continue ;;
        *) in_zip="${file#"$program"/}" ;;
    esac
    cmp -s "$file" "${portable[0]}/$in_zip" || fail "the zip's $in_zip differs from the installed file"
done
[ "$(cd "${portable[0]}" && find . -type f | wc -l)" -eq $((${#installed[@]} - 1)) ] || fail "the zip holds other files"

[ "$(registry_value "$uninstall_key" DisplayName)" = "Quaverline $(registry_value "$uninstall_key" DisplayVersion)" ] ||
    fail "no uninstaller registered"
grep -q 'Uninstall.exe" /S' <<< "$(registry_value "$uninstall_key" QuietUninstallString)" || fail "no silent uninstall registered"

for tool in quaverline-render quaverline-analyze; do
    wine "$program/$tool.exe" --version 2> /dev/null | grep -q "^$tool (Quaverline) " || fail "the installed $tool.exe does not run"
done

# The installed plug-ins through the Windows host tests.
run_host_tests()
{
    QUAVERLINE_VST2_UNDER_TEST="C:\\Audio\\VST2\\$2" \
        QUAVERLINE_VST3_UNDER_TEST="C:\\Program Files\\Common Files\\VST3\\$3.vst3\\Contents\\x86_64-win\\$3.vst3" \
        "$wine_run" "$1" > "$QUAVERLINE_WINE_PREFIX/tests.log" 2>&1 ||
        fail "host tests on the installed $3: $(grep -A8 -E "Failure|FAILED" "$QUAVERLINE_WINE_PREFIX/tests.log" | head -n 60)"
}
(cd "$(dirname "$host_tests")" && run_host_tests "$host_tests" quaverline_win_64.dll Quaverline)
(cd "$(dirname "$sync_host_tests")" && run_host_tests "$sync_host_tests" quaverline_sync_win_64.dll QuaverlineSync)

# A second install over the first, without naming the folder: the remembered
# one is upgraded in place, every file made new again.
echo older > "$vst2/quaverline_win_64.dll"
echo older > "$vst3/Quaverline.vst3/Contents/x86_64-win/Quaverline.vst3"
wine "$setup" /S > /dev/null 2>&1 || fail "the second install failed"
wine_wait
[ "$(head -c 2 "$vst2/quaverline_win_64.dll")" = MZ ] || fail "the upgrade left the older VST 2.4 DLL"
[ "$(head -c 2 "$vst3/Quaverline.vst3/Contents/x86_64-win/Quaverline.vst3")" = MZ ] || fail "the upgrade left the older VST3"
[ ! -e "$c/Program Files/VSTPlugins" ] || fail "the upgrade did not use the remembered VST 2.4 folder"

# The user's own file beside ours, then a silent uninstall.
echo mine > "$vst2/my-notes.txt"
echo mine > "$vst3/Quaverline.vst3/Contents/my-notes.txt"
wine "$program/Uninstall.exe" /S > /dev/null 2>&1 || fail "the silent uninstall failed"
wine_wait
for file in "${installed[@]}"; do
    [ ! -e "$file" ] || fail "left after uninstalling: $file"
done
[ ! -e "$vst3/QuaverlineSync.vst3" ] || fail "the emptied QuaverlineSync.vst3 bundle is left"
for kept in "$vst2/my-notes.txt" "$vst3/Quaverline.vst3/Contents/my-notes.txt" "$vst2/other_vendor.dll" \
    "$vst3/Other.vst3/Contents/x86_64-win/Other.vst3"; do
    [ -f "$kept" ] || fail "the uninstaller removed $kept"
done
[ -z "$(registry_value "$uninstall_key" DisplayName)" ] || fail "the uninstaller is still registered"
echo "installer OK"
