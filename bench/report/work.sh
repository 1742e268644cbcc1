#!/usr/bin/env bash
# The instructions each statement step of the benchmark executes in the
# process, per size, on the embedded engine: counted by callgrind, so the
# figure is the same on a busy machine and a quiet one, and its growth from
# one size to the next is the growth of the work alone (the time also waits
# for memory, and on a shared machine for its neighbours).
#   bench/report/work.sh BUILD DIR SCALE...
# BUILD: a build folder holding bench-bin/bench_report, built with valgrind's
# headers present. DIR: the benchmark's folder, with the sets already made
# (compare.sh or bench_report stock). Needs valgrind; the run is unhurried
# (about five times the plain run outside the counted steps).
set -euo pipefail
build=$1; dir=$2; shift 2
command -v valgrind >/dev/null || { echo "work.sh needs valgrind" >&2; exit 2; }
out=$(mktemp -d /tmp/zqwork.XXXXXX)
for s in "$@"; do
  echo "--- scale $s under callgrind; load: $(uptime)" >&2
  valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/cg.$s" \
    "$build/bench-bin/bench_report" stock --scale "$s" --engine sqlite --dir "$dir" \
    --label work --results "$out/rows.$s.tsv" > "$out/log.$s" 2>&1 \
    || { echo "bench_report failed at scale $s, see $out/log.$s" >&2; exit 1; }
  [ -f "$out/cg.$s.1" ] || { echo "no step was counted: build bench_report with valgrind's headers installed" >&2; exit 1; }
  # One dump per step: its name in the trigger, its instructions in the totals.
  for n in $(seq 1 1000); do
    f="$out/cg.$s.$n"
    [ -f "$f" ] || break
    awk -v s="$s" -F': ' '/^desc: Trigger: Client Request: /{w=$0; sub(/^desc: Trigger: Client Request: /, "", w)}
                            /^totals: /{print s "\t" w "\t" $2}' "$f"
  done >> "$out/ir.tsv"
done
# Step, then per size: rows, instructions (millions), instructions per row,
# growth of rows and of instructions from the previous size.
awk -F'\t' -v scales="$*" '
  FILENAME ~ /rows/ { rows[$3 "\t" $4] = $8; next }
  { ir[$1 "\t" $2] = $3; if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 } }
  END {
    k = split(scales, sc, " ")
    printf "| step |"; for (i = 1; i <= k; ++i) printf " %s: rows, Minstr, instr/row |", sc[i]
    for (i = 2; i <= k; ++i) printf " rows × | instr × |"
    print ""
    for (j = 1; j <= n; ++j) {
      w = order[j]; printf "| %s |", w
      for (i = 1; i <= k; ++i) {
        r = rows[sc[i] "\t" w]; x = ir[sc[i] "\t" w]
        printf " %s, %.1f, %.0f |", r, x / 1e6, (r > 0 ? x / r : 0)
      }
      for (i = 2; i <= k; ++i) {
        r0 = rows[sc[i-1] "\t" w]; r1 = rows[sc[i] "\t" w]
        x0 = ir[sc[i-1] "\t" w]; x1 = ir[sc[i] "\t" w]
        printf " ×%.2f | ×%.2f |", (r0 > 0 ? r1 / r0 : 0), (x0 > 0 ? x1 / x0 : 0)
      }
      print ""
    }
  }' $(for s in "$@"; do echo "$out/rows.$s.tsv"; done) "$out/ir.tsv"
echo "(callgrind's files and the logs: $out)" >&2
