#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop finds there: the programs,
# a valid launcher, the icon at every size, the collection file type (by name and by signature
# line) with its icon, and valid AppStream metadata.
# Arguments: the cmake program, the build folder, the sample files folder, and "yes" when hvl
# is built.
set -euo pipefail
cmake=$1 build=$2 samples=$3 expect_hvl=$4

for tool in desktop-file-validate appstreamcli update-mime-database xmllint gio file; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"
    exit 1
  fi
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
app=org.example.Havenlist

[ -x "$prefix/bin/havenlist" ] || fail "bin/havenlist is not installed"
if [ "$expect_hvl" = yes ]; then
  [ -x "$prefix/bin/hvl" ] || fail "bin/hvl is not installed"
fi

desktop=$share/applications/$app.desktop
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
# The launcher passes the one file a file manager opens with it, and offers itself for the type.
exec_line=$(grep '^Exec=' "$desktop" || true)
[ "$exec_line" = "Exec=havenlist %f" ] || fail "the launcher runs '$exec_line', not 'havenlist %f'"
mime_line=$(grep '^MimeType=' "$desktop" || true)
[ "$mime_line" = "MimeType=application/x-havenlist;" ] || fail "the launcher's file types are '$mime_line'"

icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 22 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/$icon.png
  file "$png" | grep -q "PNG image data, $size x $size," || fail "no ${size}x${size} PNG icon at $png"
done
xmllint --noout "$share/icons/hicolor/scalable/apps/$icon.svg" || fail "no scalable icon"

mime=$share/mime
xmllint --noout "$mime/packages/havenlist.xml" || fail "the MIME package is not well-formed"
XDG_DATA_DIRS="$share:/usr/share" update-mime-database "$mime" || fail "update-mime-database rejects the MIME package"
grep -qx "application/x-havenlist:$icon" "$mime/icons" || fail "the file type does not use the program's icon"

# Sample file and the type a file manager must see for it: the name pattern alone, the signature
# line under any other name, and near misses of the signature.
cases=(
  "collection.hvl application/x-havenlist"
  "collection.dat application/x-havenlist"
  "collection application/x-havenlist"
  "newer-version.dat text/plain"
  "cut-signature.dat text/plain"
)
mkdir "$prefix/empty-home"
for case in "${cases[@]}"; do
  read -r name expected <<<"$case"
  type=$(XDG_DATA_HOME="$prefix/empty-home" XDG_DATA_DIRS="$share:/usr/share" \
    gio info --attributes=standard::content-type "$samples/$name" | sed -n 's/^ *standard::content-type: //p')
  [ "$type" = "$expected" ] || fail "$name is seen as '$type', expected $expected"
done

appstreamcli validate --no-net "$share/metainfo/$app.metainfo.xml" || fail "the AppStream metadata does not validate"
appstreamcli validate-tree --no-net "$prefix" || fail "the install tree does not validate for AppStream"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install tree in order"
