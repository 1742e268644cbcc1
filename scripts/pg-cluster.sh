#!/usr/bin/env bash
# Starts or stops throwaway PostgreSQL 15 servers on Unix sockets in a
# temporary folder, run by the unprivileged 'postgres' user (the server
# refuses to run as root). Prints the exports that the tests read.
#   pg-cluster.sh start DIR [N]    pg-cluster.sh stop DIR
# N servers (default 1) make a pool: DIR/0 … DIR/N-1, each a cluster of its
# own (one initdb, copied), so that tests run side by side never meet in one
# server. tests/support/pg-server.sh gives each test process a free one of
# the pool (ZQ_TEST_PG_POOL) for its lifetime; ZQ_TEST_PG_SERVER names the
# first, for a test run by hand.
set -euo pipefail
cmd=$1; dir=$2; count=${3:-1}
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
own() { [ "$(id -u)" -ne 0 ] || chown postgres:postgres "$@"; chmod 700 "$@"; }
case "$cmd" in
start)
  mkdir -p "$dir"; own "$dir"
  echo zqtest > "$dir.pw"; chmod 644 "$dir.pw"
  mkdir -p "$dir/0"; own "$dir/0"
  as_pg "$bin/initdb" -D "$dir/0/data" -U zqtest --pwfile="$dir.pw" --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir.initdb.log" 2>&1
  for ((i = 1; i < count; i++)); do
    mkdir -p "$dir/$i"; own "$dir/$i"
    as_pg cp -a "$dir/0/data" "$dir/$i/data"
  done
  # Server processes keep freed heap instead of handing it back to the system
  # at every free (on virtual machines each hand-back flushes the other
  # cores' address caches; measured in bench/posting). All servers listen on
  # the same port number, each on a socket in its own folder.
  pids=()
  for ((i = 0; i < count; i++)); do
    as_pg env GLIBC_TUNABLES=glibc.malloc.trim_threshold=33554432:glibc.malloc.mmap_threshold=4194304 \
          "$bin/pg_ctl" -D "$dir/$i/data" -l "$dir/$i/server.log" -w \
          -o "-c listen_addresses='' -c unix_socket_directories='$dir/$i' -c port=54329 -c fsync=off -c max_connections=60" \
          start >/dev/null &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p"; done
  echo "export ZQ_TEST_PG_SERVER='$dir/0:54329' ZQ_TEST_PG_POOL='$dir' ZQ_TEST_PG_USER=zqtest ZQ_TEST_PG_PASSWORD=zqtest"
  ;;
stop)
  for d in "$dir"/*/data "$dir/data"; do
    [ -d "$d" ] && { as_pg "$bin/pg_ctl" -D "$d" -m immediate stop >/dev/null 2>&1 || true; } &
  done
  wait
  rm -rf "$dir" "$dir.pw" "$dir.initdb.log"
  ;;
esac
