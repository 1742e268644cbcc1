#!/usr/bin/env bash
# The same set-up as the demo, then every test: first on the embedded
# engine, then again with a throwaway PostgreSQL cluster for the tests that
# run on both engines.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BUILD_DIR:-$here/build}
[ -n "${ZQ_SKIP_SETUP:-}" ] || bash "$here/scripts/setup.sh"

echo "== tests on the embedded engine"
(cd "$build" && ctest --output-on-failure -j "$(nproc)")

echo "== tests on PostgreSQL"
pgdir=$(mktemp -d /tmp/zqpg.XXXXXX)
trap 'bash "$here/scripts/pg-cluster.sh" stop "$pgdir"' EXIT
eval "$(bash "$here/scripts/pg-cluster.sh" start "$pgdir")"
export ZQ_TEST_PG_SERVER ZQ_TEST_PG_USER ZQ_TEST_PG_PASSWORD
# One server, fixed database names (kzv_dataset): these run one at a time.
(cd "$build" && ctest --output-on-failure -j 1 -L engines)
