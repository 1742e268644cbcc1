#!/usr/bin/env bash
# Starts or stops a print service of its own (the Debian print server,
# cupsd) on a Unix socket in a folder, with two printer queues that write
# each job to a file through a backend of its own (zqpdf): ZQ_A ->
# DIR/out/ZQ_A.pdf, ZQ_B -> DIR/out/ZQ_B.pdf, and beside it what the print
# service handed over with the job (DIR/out/ZQ_A.pdf.job: "copies=N" and
# "options=..." as the backend received them).
# Neither is the default printer. Prints the export that clients read.
#   print-service.sh start DIR    print-service.sh stop DIR
# Exit code 77 when the print server is not installed or cannot run here.
set -euo pipefail
cmd=$1; dir=$2
cupsd=/usr/sbin/cupsd
case "$cmd" in
start)
  if [ ! -x "$cupsd" ] || ! command -v lpadmin >/dev/null; then
    echo "print-service: cupsd or lpadmin missing (packages cups-daemon, cups-client)" >&2
    exit 77
  fi
  mkdir -p "$dir"/{etc/ppd,etc/ssl,spool/tmp,tmp,cache,run/certs,log,out,lib/backend}
  for x in filter daemon notifier; do ln -sfn "/usr/lib/cups/$x" "$dir/lib/$x"; done
  # zqpdf:/path/file.pdf writes the job as it comes to that file.
  {
    echo '#!/bin/sh'
    echo '[ $# -eq 0 ] && { echo "file zqpdf \"Unknown\" \"File\""; exit 0; }'
    echo 'out=${DEVICE_URI#zqpdf:}'
    echo 'printf "copies=%s\noptions=%s\n" "$4" "$5" > "$out.job.tmp" && chmod 644 "$out.job.tmp" && mv "$out.job.tmp" "$out.job"'
    echo 'if [ -n "$6" ]; then cat "$6" > "$out.tmp"; else cat > "$out.tmp"; fi && chmod 644 "$out.tmp" && mv "$out.tmp" "$out"'
  } > "$dir/lib/backend/zqpdf"
  chmod 0755 "$dir/lib/backend/zqpdf"
  # The queues' files are written by the print server's unprivileged user.
  chmod 0777 "$dir/out"
  chmod 0755 "$dir"
  cat > "$dir/etc/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing Off
DefaultAuthType None
MaxJobs 100
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOF
  group=lp
  getent group lp >/dev/null || group=$(id -gn)
  user=lp
  getent passwd lp >/dev/null || user=$(id -un)
  cat > "$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/run
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin $dir/lib
User $user
Group $group
SystemGroup root $(id -gn)
EOF
  "$cupsd" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  echo $! > "$dir/cupsd.pid"
  export CUPS_SERVER="$dir/cups.sock"
  for _ in $(seq 1 100); do
    [ -S "$dir/cups.sock" ] && lpstat -r >/dev/null 2>&1 && break
    if ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
      echo "print-service: cupsd did not start:" >&2
      cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
      exit 77
    fi
    sleep 0.1
  done
  if ! lpstat -r >/dev/null 2>&1; then
    echo "print-service: cupsd does not answer on $dir/cups.sock" >&2
    kill "$(cat "$dir/cupsd.pid")" 2>/dev/null || true
    exit 77
  fi
  for q in ZQ_A ZQ_B; do
    lpadmin -p "$q" -E -v "zqpdf:$dir/out/$q.pdf" -m raw 2>>"$dir/log/lpadmin.log"
  done
  echo "export CUPS_SERVER='$dir/cups.sock'"
  ;;
stop)
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$dir"
  ;;
esac
