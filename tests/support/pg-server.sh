#!/bin/sh
# The command of every CTest test labelled `engines` (cmake/zq.cmake):
# gives the test process a PostgreSQL server of its own. With a pool
# (ZQ_TEST_PG_POOL, from scripts/pg-cluster.sh start DIR N) the first free
# server of it is locked for the process's lifetime (the lock goes with the
# process, however it ends) and named in ZQ_TEST_PG_SERVER; so tests run side
# by side, each with the whole server to itself (restarts, killed backends,
# fixed database names such as kzv_dataset included).
#   pg-server.sh [--skip-without-server] PROGRAM ARGS...
# --skip-without-server: exit 77 (CTest: skipped) when no server is given.
if [ "$1" = --skip-without-server ]; then
  shift
  [ -n "${ZQ_TEST_PG_SERVER:-}" ] || exit 77
fi
[ -n "${ZQ_TEST_PG_POOL:-}" ] || exec "$@"
while :; do
  for slot in "$ZQ_TEST_PG_POOL"/[0-9]*/; do
    slot=${slot%/}
    exec 9>"$slot.lock"
    if flock -n 9; then
      ZQ_TEST_PG_SERVER="$slot:54329"
      export ZQ_TEST_PG_SERVER
      exec "$@"
    fi
  done
  # More tests at once than servers (ctest -j above the pool's size): wait.
  sleep 1
done
