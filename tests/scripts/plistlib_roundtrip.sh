#!/usr/bin/env bash
# Python's plistlib reads the keyed archives Fernhollow writes, and Fernhollow
# reads the ones plistlib writes. The test program skips when python3 is
# missing; here, as in CI, a missing python3 is a failure.
set -euo pipefail
build=$1
command -v python3 >/dev/null || { echo "python3 is missing" >&2; exit 1; }
python3 -c 'import plistlib; plistlib.UID' || { echo "python3's plistlib lacks UID" >&2; exit 1; }
exec env FH_REQUIRE_PYTHON=1 "$build/bin/platform_KeyedArchivePlistlib_test"
