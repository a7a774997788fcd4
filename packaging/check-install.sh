#!/usr/bin/env bash
# check-install.sh -- install the build into a scratch prefix and check what lands where
#
#   packaging/check-install.sh BUILD_DIR VERSION
#
# The programs must run from the prefix with the library beside them (no LD_LIBRARY_PATH),
# mendora-cli must name VERSION (the project's, which is the version table's), and the desktop entry must start the
# program without a file argument and claim no file type.
set -euo pipefail
build=$1
expected=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/mendora-install.XXXXXX")
trap 'rm -rf -- "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
libdir=$(cd "$prefix" && ls -d lib* | head -n 1)
for file in bin/mendora bin/mendora-cli "$libdir/libplexarc.so" \
            share/applications/mendora.desktop share/icons/hicolor/scalable/apps/mendora.svg; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
done
version=$(env -u LD_LIBRARY_PATH "$prefix/bin/mendora-cli" --version) ||
    fail "the installed mendora-cli does not run"
[ "$version" = "mendora-cli $expected" ] || fail "mendora-cli --version says '$version'"
if ldd "$prefix/bin/mendora" | grep -q "libplexarc.*not found"; then
    fail "the installed mendora does not find libplexarc"
fi
entry=$prefix/share/applications/mendora.desktop
grep -qx "Exec=mendora" "$entry" || fail "the desktop entry does not start mendora plainly"
if grep -q "^MimeType=" "$entry" || grep -q "^Exec=.*%[fFuU]" "$entry"; then
    fail "the desktop entry claims files, but the program takes no file argument"
fi
echo "install layout: passed"
