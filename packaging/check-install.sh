#!/usr/bin/env bash
# check-install.sh -- install the build into a scratch prefix and check what lands where
#
#   packaging/check-install.sh BUILD_DIR VERSION
#
# The programs must run from the prefix with the library beside them (no LD_LIBRARY_PATH),
# mendora-cli must name VERSION (the project's, which is the version table's), and neither
# installed program may hold a test hook (the names of the variables the tests drive them
# with). The desktop entry takes a file and lists the presentation type without becoming its
# default, and passes desktop-file-validate; the AppStream entry passes appstreamcli; man reads
# both manual pages. A tool that is missing skips its check, saying so.
set -euo pipefail
build=$1
expected=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/mendora-install.XXXXXX")
trap 'rm -rf -- "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "skipped: $*" >&2; }
type=application/vnd.openxmlformats-officedocument.presentationml.presentation
libdir=$(cd "$prefix" && ls -d lib* | head -n 1)
for file in bin/mendora bin/mendora-cli "$libdir/libplexarc.so" \
            share/applications/mendora.desktop share/icons/hicolor/scalable/apps/mendora.svg \
            share/metainfo/io.github.corvalen.mendora.metainfo.xml \
            share/man/man1/mendora.1 share/man/man1/mendora-cli.1; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
done
version=$(env -u LD_LIBRARY_PATH "$prefix/bin/mendora-cli" --version) ||
    fail "the installed mendora-cli does not run"
[ "$version" = "mendora-cli $expected" ] || fail "mendora-cli --version says '$version'"
[ "$(env -u LD_LIBRARY_PATH "$prefix/bin/mendora" --version)" = "mendora $expected" ] ||
    fail "the installed mendora does not run or names another version"
if ldd "$prefix/bin/mendora" | grep -q "libplexarc.*not found"; then
    fail "the installed mendora does not find libplexarc"
fi

# The test hooks are compiled out of what is installed: not even their names are there.
for program in mendora mendora-cli; do
    for hook in MENDORA_AUTOMATION MENDORA_READY_STAMP MENDORA_CLI_TEST_GATE; do
        if grep -q --binary-files=text "$hook" "$prefix/bin/$program"; then
            fail "the installed $program holds the test hook $hook"
        fi
    done
done

entry=$prefix/share/applications/mendora.desktop
grep -qx "Exec=mendora %f" "$entry" || fail "the desktop entry does not pass the file (%f)"
grep -q "^MimeType=.*$type;" "$entry" || fail "the desktop entry does not list $type"
if grep -q "^InitialPreference=" "$entry"; then
    fail "the desktop entry asks to be a default (InitialPreference)"
fi
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate refuses the desktop entry"
else
    skip "desktop-file-validate is not installed"
fi
if command -v appstreamcli > /dev/null; then
    appstreamcli validate --no-net \
        "$prefix/share/metainfo/io.github.corvalen.mendora.metainfo.xml" > /dev/null ||
        fail "appstreamcli refuses the metainfo file"
else
    skip "appstreamcli is not installed"
fi
if command -v man > /dev/null; then
    for page in mendora mendora-cli; do
        text=$(MANPATH="$prefix/share/man" MANWIDTH=80 man "$page" 2> /dev/null) ||
            fail "man does not read the installed page of $page"
        for heading in OPTIONS "EXIT STATUS" "REPORT STATES" FILES; do
            grep -q "^$heading" <<< "$text" || fail "man $page has no $heading"
        done
    done
else
    skip "man is not installed"
fi

# Installed as the package installs it (beside the system's own entries), the entry leaves
# the default program of a presentation as it was.
if command -v xdg-mime > /dev/null && command -v update-desktop-database > /dev/null &&
    [ -d /usr/share/applications ]; then
    scratch=$prefix/xdg
    mkdir -p "$scratch/before/applications" "$scratch/after/applications" "$scratch/home"
    cp -a /usr/share/applications/. "$scratch/before/applications/"
    cp -a /usr/share/applications/. "$scratch/after/applications/"
    cp "$entry" "$scratch/after/applications/"
    query() {
        update-desktop-database "$scratch/$1/applications" 2> /dev/null
        env -i PATH="$PATH" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
            XDG_DATA_HOME="$scratch/home/.local/share" XDG_DATA_DIRS="$scratch/$1" \
            xdg-mime query default "$type"
    }
    before=$(query before)
    after=$(query after)
    if [ -n "$before" ] && [ "$before" != "$after" ]; then
        fail "installing mendora made '$after' the default for $type (was '$before')"
    fi
    [ -n "$before" ] || skip "no default program for $type on this machine to keep"
else
    skip "xdg-mime or update-desktop-database is not installed"
fi
echo "install layout: passed"
