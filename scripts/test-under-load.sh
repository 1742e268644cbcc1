#!/usr/bin/env bash
# Runs every test (both engines, as scripts/test.sh does) several times in a
# row while every core is kept busy, to show that no test depends on timing.
#   bash scripts/test-under-load.sh [RUNS]      (default 3)
# The load is stress-ng's CPU workers on every core (installed when missing);
# each run prints its time and the load average seen at its end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
bash "$here/scripts/setup.sh"
if ! command -v stress-ng >/dev/null; then
  sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends stress-ng
fi
stress-ng --cpu "$(nproc)" --cpu-method all --quiet &
load_pid=$!
trap 'kill "$load_pid" 2>/dev/null || true; wait "$load_pid" 2>/dev/null || true' EXIT
sleep 5   # let the load average rise before the first run
for i in $(seq 1 "$runs"); do
  start=$(date +%s)
  if ZQ_SKIP_SETUP=1 bash "$here/scripts/test.sh" >"/tmp/zq-loaded-run-$i.log" 2>&1; then outcome=passed; else outcome=FAILED; fi
  echo "run $i: $outcome in $(( $(date +%s) - start )) s, load average at its end: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores (log /tmp/zq-loaded-run-$i.log)"
  [ "$outcome" = passed ] || exit 1
done
