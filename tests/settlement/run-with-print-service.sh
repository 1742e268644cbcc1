#!/usr/bin/env bash
# Runs a test program against a print service of its own (two file-writing
# queues, see scripts/print-service.sh); exit code 77 (skipped) only when
# the print server is not installed or cannot run on this machine.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d /tmp/zqprint.XXXXXX)
trap 'bash "$here/scripts/print-service.sh" stop "$dir"' EXIT
exports=$(bash "$here/scripts/print-service.sh" start "$dir")
rc=$?
[ $rc -eq 0 ] || exit $rc
eval "$exports"
export CUPS_SERVER ZQ_PRINT_OUT="$dir/out"
# No per-user default printer from the account running the tests.
export HOME="$dir/home"; mkdir -p "$HOME"
unset PRINTER LPDEST
"$@"
