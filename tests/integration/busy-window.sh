#!/usr/bin/env bash
# busy-window.sh BUILD OUTDIR [report|list]: runs busy_window (the trading
# program with another workstation holding a lock) under a fresh X server
# and grabs the screen 1, 2.5 and 5 seconds after the command started.
# With ZQ_TEST_ENGINE=postgres and ZQ_TEST_PG_* set, on the test server.
set -euo pipefail
build=$1; out=$2; scene=${3:-report}
mkdir -p "$out"
export ZQ_DIST_DIR="$build/dist" ZQ_DEMO_DATE=2026-03-31 QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1/tests-bin/busy_window" "$3" | while read -r line; do
    echo "$line"
    if [ "$line" = "command started" ]; then
      "$1/tests-bin/screen_grab" "$2/busy-$3-'"${ZQ_TEST_ENGINE:-sqlite}"'" 1000 2500 5000 &
    fi
  done
  wait' _ "$build" "$out" "$scene"
