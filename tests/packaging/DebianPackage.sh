#!/usr/bin/env bash
# The Debian package as a Linux user meets it: lintian's verdict, the files it
# holds, the dependencies it declares, and an install and a removal with dpkg.
# The install happens in a private mount namespace over throw-away layers of
# /usr, /etc and /var (as root, as CI runs), so the machine never sees it.
#   $1  the folder scripts/package writes into, $2 the release's version
set -euo pipefail
deb=$(ls "$1/quaverline_$2-"*_amd64.deb 2> /dev/null | head -n 1 || true)

fail()
{
    echo "FAILED: $*" >&2
    exit 1
}

[ -f "$deb" ] || fail "no package for $2 in $1 (scripts/package makes it)"

# lintian: no errors, and no warning but the one the README explains.
report=$(lintian "$deb" 2>&1 | grep -v "running with root privileges" || true)
unexplained=$(grep -E '^[EW]: ' <<< "$report" | grep -v ': initial-upload-closes-no-bugs ' || true)
[ -z "$unexplained" ] || fail "lintian: $unexplained"

# The files, each where hosts, the shell and man look.
expected="./usr/bin/quaverline-analyze
./usr/bin/quaverline-jack
./usr/bin/quaverline-render
./usr/lib/lv2/Quaverline.lv2/dsp.ttl
./usr/lib/lv2/Quaverline.lv2/libQuaverline.so
./usr/lib/lv2/Quaverline.lv2/manifest.ttl
./usr/lib/lv2/Quaverline.lv2/ui.ttl
./usr/lib/lv2/QuaverlineSync.lv2/dsp.ttl
./usr/lib/lv2/QuaverlineSync.lv2/libQuaverlineSync.so
./usr/lib/lv2/QuaverlineSync.lv2/manifest.ttl
./usr/lib/lv2/QuaverlineSync.lv2/ui.ttl
./usr/lib/vst/Quaverline.so
./usr/lib/vst/QuaverlineSync.so
./usr/lib/vst3/Quaverline.vst3/Contents/x86_64-linux/Quaverline.so
./usr/lib/vst3/QuaverlineSync.vst3/Contents/x86_64-linux/QuaverlineSync.so
./usr/share/doc/quaverline/README.md
./usr/share/doc/quaverline/changelog.Debian.gz
./usr/share/doc/quaverline/changelog.gz
./usr/share/doc/quaverline/copyright
./usr/share/man/man1/quaverline-analyze.1.gz
./usr/share/man/man1/quaverline-jack.1.gz
./usr/share/man/man1/quaverline-render.1.gz"
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "the package holds: $files"

# Dependencies: what the binaries need at run time, nothing of the build.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libc6 libstdc++6 libfreetype6 libjack libx11-6; do
    grep -q "$needed" <<< "$depends" || fail "no dependency on $needed: $depends"
done
! grep -qE -- '-dev\b|juce|cmake|gcc-[0-9]|g\+\+' <<< "$depends" || fail "a build dependency in: $depends"

# Installed and removed where nobody else sees it.
unshare --mount --propagation private bash -euo pipefail -s "$deb" << 'INSIDE'
deb=$1
fail() { echo "FAILED: $*" >&2; exit 1; }
layers=$(mktemp -d)
mount -t tmpfs quaverline-package-test "$layers"
for folder in usr etc var; do
    mkdir -p "$layers/$folder/upper" "$layers/$folder/work"
    mount -t overlay overlay \
        -o "lowerdir=/$folder,upperdir=$layers/$folder/upper,workdir=$layers/$folder/work" "/$folder"
done

installed=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\.||')
DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" > "$layers/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$layers/dpkg.log")"

plugins=$(env -u LV2_PATH lv2ls 2> /dev/null)
for uri in http://kyvo.com/plugins/quaverline http://kyvo.com/plugins/quaverline-sync; do
    grep -qx "$uri" <<< "$plugins" || fail "lv2ls does not list $uri: $plugins"
done
for tool in quaverline-render quaverline-analyze quaverline-jack; do
    [ "$(command -v "$tool")" = "/usr/bin/$tool" ] || fail "$tool is not on the PATH"
    "$tool" --version | grep -q "^$tool (Quaverline) " || fail "$tool --version"
    [ "$(man -w "$tool")" = "/usr/share/man/man1/$tool.1.gz" ] || fail "man -w $tool: $(man -w "$tool" 2>&1)"
done
work=$(mktemp -d)
(cd "$work" && quaverline-render --bars 1 --output clock.wav > render.log) || fail "quaverline-render"
quaverline-analyze "$work/clock.wav" --tempo 120 | grep -q "24 PPQN" || fail "quaverline-analyze"

dpkg -r quaverline > "$layers/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$layers/dpkg.log")"
! dpkg -s quaverline > /dev/null 2>&1 || fail "dpkg still lists the package"
while IFS= read -r file; do
    [ ! -e "$file" ] || fail "$file is left after removal"
done <<< "$installed"
for folder in /usr/lib/vst3/Quaverline.vst3 /usr/lib/lv2/Quaverline.lv2 /usr/share/doc/quaverline; do
    [ ! -e "$folder" ] || fail "$folder is left after removal"
done
env -u LV2_PATH lv2ls 2> /dev/null | grep -q kyvo && fail "lv2ls still lists a plug-in after removal"
exit 0
INSIDE
echo "package OK"
