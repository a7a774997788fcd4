#!/usr/bin/env bash
# run.sh -- start the desktop program from build/ on the user's display; on a machine
# without a display say so in one line and repair the bundled damaged presentation with
# mendora-cli instead (into repaired-sample.pptx, or the file named as the first argument)
#
#   scripts/install-deps.sh && scripts/build.sh && scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${MENDORA_BUILD_DIR:-build}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/mendora/shell/mendora" ]; then
    exec "$build/mendora/shell/mendora"
fi
echo "no display to show the window on: repairing the bundled sample with mendora-cli" >&2
exec "$build/cli/mendora-cli" repair tests/fixtures/damaged-sample.pptx "${1:-repaired-sample.pptx}"
