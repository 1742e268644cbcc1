#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL 15 cluster on a Unix socket in a
# temporary folder, run by the unprivileged 'postgres' user (the server
# refuses to run as root). Prints the exports that the tests read.
#   pg-cluster.sh start DIR    pg-cluster.sh stop DIR
set -euo pipefail
cmd=$1; dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
case "$cmd" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
  chmod 700 "$dir"
  echo zqtest > "$dir.pw"; chmod 644 "$dir.pw"
  as_pg "$bin/initdb" -D "$dir/data" -U zqtest --pwfile="$dir.pw" --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir.initdb.log" 2>&1
  # Server processes keep freed heap instead of handing it back to the system
  # at every free (on virtual machines each hand-back flushes the other
  # cores' address caches; measured in bench/posting).
  as_pg env GLIBC_TUNABLES=glibc.malloc.trim_threshold=33554432:glibc.malloc.mmap_threshold=4194304 \
        "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c port=54329 -c fsync=off -c max_connections=60" start >/dev/null
  echo "export ZQ_TEST_PG_SERVER='$dir:54329' ZQ_TEST_PG_USER=zqtest ZQ_TEST_PG_PASSWORD=zqtest"
  ;;
stop)
  as_pg "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir" "$dir.pw" "$dir.initdb.log"
  ;;
esac
