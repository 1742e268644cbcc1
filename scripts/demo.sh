#!/usr/bin/env bash
# Builds everything, assembles build/dist with the demonstration account set
# on the embedded engine and starts the trading program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
dist=${ZQ_BUILD_DIR:-$here/build}/dist
echo "== starting $dist/ZantrelQ7 (account set 演示帐套, operator admin, password 123)"
cd "$dist"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under Xvfb on :99."
  Xvfb :99 -screen 0 1280x900x24 >/dev/null 2>&1 &
  export DISPLAY=:99
  sleep 1
fi
exec ./ZantrelQ7
