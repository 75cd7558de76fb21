#!/usr/bin/env bash
# scripts/install-plugins into a scratch home, as a user meets it: what lands
# where, a second install over the first, the user's own files beside and
# inside the bundles kept, a folder it did not make left alone, and an install
# killed while copying that leaves the earlier bundle in place and loadable.
#   $1  the project's source folder
#   $2  the build's plug-in folder (build/plugin)
set -euo pipefail
source_dir=$1
built=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
mkdir -p "$HOME"

fail()
{
    echo "FAILED: $*" >&2
    exit 1
}

install_from()
{
    QUAVERLINE_ARTEFACTS="$1" "$source_dir/scripts/install-plugins" > "$scratch/out" 2>&1
}

# A copy of the build whose bundles say which install they came from.
artefacts_marked()
{
    local copy="$scratch/artefacts-$1" product
    for product in Quaverline QuaverlineSync; do
        mkdir -p "$copy/${product}_artefacts"
        cp -R "$built/${product}_artefacts/Release" "$copy/${product}_artefacts/"
        echo "$1" > "$copy/${product}_artefacts/Release/VST3/$product.vst3/Contents/Resources-$1"
    done
    echo "$copy"
}

# Fingerprint of everything under a folder: names and contents.
fingerprint()
{
    (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}

first=$(artefacts_marked first)
second=$(artefacts_marked second)

# What lands where.
install_from "$first" || fail "first install: $(cat "$scratch/out")"
for product in Quaverline QuaverlineSync; do
    test -x "$HOME/.vst/$product.so" || fail "no $product.so"
    test -f "$HOME/.vst3/$product.vst3/Contents/x86_64-linux/$product.so" || fail "no $product.vst3"
    test -f "$HOME/.lv2/$product.lv2/manifest.ttl" || fail "no $product.lv2"
    test -f "$HOME/.lv2/$product.lv2/lib$product.so" || fail "no $product.lv2 library"
done

# The user's own things beside and inside the bundles.
mkdir -p "$HOME/.vst3/Another.vst3/Contents" "$HOME/.lv2/my-presets.lv2"
echo mine > "$HOME/.vst3/Another.vst3/Contents/file"
echo mine > "$HOME/.lv2/my-presets.lv2/notes"
: > "$HOME/.lv2/my-presets.lv2/manifest.ttl"
echo mine > "$HOME/.vst/notes.txt"
echo mine > "$HOME/.lv2/Quaverline.lv2/my-preset.ttl"
mkdir -p "$HOME/.vst3/QuaverlineSync.vst3/Contents/Presets"
echo mine > "$HOME/.vst3/QuaverlineSync.vst3/Contents/Presets/mine.vstpreset"

# A second install over the first replaces our files and keeps the user's.
install_from "$second" || fail "second install: $(cat "$scratch/out")"
test -f "$HOME/.vst3/Quaverline.vst3/Contents/Resources-second" || fail "the second install did not replace the first"
test ! -e "$HOME/.vst3/Quaverline.vst3/Contents/Resources-first" || fail "the first install's file is left in the bundle"
for kept in .vst3/Another.vst3/Contents/file .lv2/my-presets.lv2/notes .vst/notes.txt \
    .lv2/Quaverline.lv2/my-preset.ttl .vst3/QuaverlineSync.vst3/Contents/Presets/mine.vstpreset; do
    [ "$(cat "$HOME/$kept")" = mine ] || fail "the user's $kept is gone"
done
leftovers=$(find "$HOME" -name '.quaverline-staging.*')
[ -z "$leftovers" ] || fail "temporary copies left: $leftovers"

# A folder of that name that the script did not make is left as it is, and
# the install says so and fails.
mv "$HOME/.lv2/QuaverlineSync.lv2" "$scratch/ours.lv2"
mkdir "$HOME/.lv2/QuaverlineSync.lv2"
echo mine > "$HOME/.lv2/QuaverlineSync.lv2/manifest.ttl"
if install_from "$second"; then fail "an install over a folder it did not make succeeded"; fi
grep -q "QuaverlineSync.lv2 is not a bundle this script installed" "$scratch/out" || fail "message: $(cat "$scratch/out")"
[ "$(ls -A "$HOME/.lv2/QuaverlineSync.lv2")" = manifest.ttl ] || fail "the user's folder was changed"
rm -rf "$HOME/.lv2/QuaverlineSync.lv2"
mv "$scratch/ours.lv2" "$HOME/.lv2/QuaverlineSync.lv2"

# An install killed while it copies a bundle (cp stands in, copies half and
# kills the script) leaves the earlier bundle whole, where hosts find it.
before=$(fingerprint "$HOME/.lv2/Quaverline.lv2")
mkdir -p "$scratch/bin"
cat > "$scratch/bin/cp" << 'EOF'
#!/usr/bin/env bash
case "$*" in
    *Quaverline.lv2/.\ *.quaverline-staging.*)
        /bin/cp "${@:1:$#-2}" "$(dirname "${@: -2:1}")/manifest.ttl" "${@: -1}"
        kill -KILL "$PPID"
        ;;
esac
exec /bin/cp "$@"
EOF
chmod +x "$scratch/bin/cp"
if (PATH="$scratch/bin:$PATH" install_from "$first") 2> /dev/null; then fail "the killed install succeeded"; fi
[ "$(fingerprint "$HOME/.lv2/Quaverline.lv2")" = "$before" ] || fail "the killed install changed the installed bundle"
LV2_PATH="$HOME/.lv2" lv2ls 2> /dev/null | grep -qx "http://kyvo.com/plugins/quaverline" || fail "lv2ls does not find the earlier bundle"
LV2_PATH="$HOME/.lv2" lv2info "http://kyvo.com/plugins/quaverline" > /dev/null 2>&1 || fail "lv2info cannot read the earlier bundle"

# The next install clears what the killed one left.
install_from "$first" || fail "install after the killed one: $(cat "$scratch/out")"
leftovers=$(find "$HOME" -name '.quaverline-staging.*')
[ -z "$leftovers" ] || fail "the killed install's copies are left: $leftovers"
[ "$(cat "$HOME/.lv2/Quaverline.lv2/my-preset.ttl")" = mine ] || fail "the user's preset is gone"
echo "installed OK"
