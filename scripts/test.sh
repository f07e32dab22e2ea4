#!/usr/bin/env bash
# Sets everything up, then runs every test: unit tests under Wine and end-to-end tests
# that drive the real program on a virtual display.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh" all
. "$here/scripts/session.sh"
trap stop_session EXIT
start_display 90
start_audio
export WINEDEBUG=-all
cd "$here/build"
ctest --output-on-failure --timeout 900 -j"${TEST_JOBS:-2}" "$@"
