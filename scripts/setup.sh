#!/usr/bin/env bash
# Set-up shared by the demo and the test command: installs what is missing
# (Debian 12 packages), builds with all cores and assembles the installation
# folder build/dist with the system database and the demonstration account
# set on the embedded engine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BUILD_DIR:-$here/build}

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev qt6-translations-l10n
          libxlsxwriter-dev libzip-dev libsqlite3-dev sqlite3 libcups2-dev libpq-dev libicu-dev libxcb1-dev
          cups-daemon cups-client
          postgresql
          fonts-noto-cjk fonts-dejavu-core poppler-utils python3-openpyxl xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

echo "== building in $build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"

echo "== assembling the installation folder $build/dist"
"$build/tools-bin/zqsetup" demo --install "$build/dist"
