#!/usr/bin/env bash
# message-box.sh BUILD OUTDIR: shows message_box_window's two boxes under a
# fresh X server with a window manager (openbox: the caption is drawn only
# by one) and grabs the screen while each box is up, as OUTDIR/box-N-*.png.
set -euo pipefail
build=$1; out=$2
mkdir -p "$out"
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  openbox & wm=$!
  sleep 1
  n=0
  "$1/tests-bin/message_box_window" | while read -r line; do
    if [ "$line" = "box shown" ]; then
      n=$((n + 1))
      "$1/tests-bin/screen_grab" "$2/box-$n" 1000
    fi
  done
  kill $wm' _ "$build" "$out"
