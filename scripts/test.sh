#!/usr/bin/env bash
# The same set-up as the demo, then every test: first on the embedded
# engine, then again with throwaway PostgreSQL servers for the tests that
# run on both engines. Both phases run as many tests at once as there are
# cores; each PostgreSQL test gets a server of its own from a pool of as many
# servers (scripts/pg-cluster.sh, tests/support/pg-server.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BUILD_DIR:-$here/build}
jobs=$(nproc)
phase() { echo "== $1 took $(( (SECONDS - $2) / 60 )) min $(( (SECONDS - $2) % 60 )) s"; }

t=$SECONDS
[ -n "${ZQ_SKIP_SETUP:-}" ] || bash "$here/scripts/setup.sh"
phase "set-up and build" $t

echo "== tests on the embedded engine"
t=$SECONDS
(cd "$build" && ctest --output-on-failure -j "$jobs")
phase "tests on the embedded engine" $t

echo "== tests on PostgreSQL"
t=$SECONDS
pgdir=$(mktemp -d /tmp/zqpg.XXXXXX)
trap 'bash "$here/scripts/pg-cluster.sh" stop "$pgdir"' EXIT
eval "$(bash "$here/scripts/pg-cluster.sh" start "$pgdir" "$jobs")"
export ZQ_TEST_PG_SERVER ZQ_TEST_PG_POOL ZQ_TEST_PG_USER ZQ_TEST_PG_PASSWORD
(cd "$build" && ctest --output-on-failure -j "$jobs" -L engines)
phase "tests on PostgreSQL" $t
