#!/usr/bin/env bash
# The instructions a save-and-approve and its plain inserts execute in the
# process, on the embedded engine: bench_posting under callgrind, counting
# only the timed documents of (b) and (d) (one dump each, named
# "<table> <n>-line posted" or "... plain"), added up per name and divided by
# the documents counted. An instruction count is the same on a busy machine
# and a quiet one, so the ratio posted/plain is the work's, without the waits.
#   bench/posting/work.sh BUILD [bench_posting options...]
# BUILD: a build folder holding bench-bin/bench_posting built with valgrind's
# headers present. Default options: --scale 0.01 --docs 20 --lookups 10.
# The set's folder is the temporary folder unless --dir is given (a tmpfs,
# e.g. /dev/shm/..., keeps the files in memory).
set -euo pipefail
build=$1; shift
command -v valgrind >/dev/null || { echo "work.sh needs valgrind" >&2; exit 2; }
out=$(mktemp -d /tmp/zqpostwork.XXXXXX)
args=("$@"); [ ${#args[@]} -gt 0 ] || args=(--scale 0.01 --docs 20 --lookups 10)
echo "--- under callgrind; load: $(cat /proc/loadavg)" >&2
valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/cg" \
  "$build/bench-bin/bench_posting" --engine sqlite "${args[@]}" > "$out/log" 2>&1 \
  || { echo "bench_posting failed, see $out/log" >&2; exit 1; }
ls "$out"/cg.* >/dev/null 2>&1 || { echo "nothing was counted: build bench_posting with valgrind's headers installed" >&2; exit 1; }
for f in "$out"/cg.*; do
  awk -F': ' '/^desc: Trigger: Client Request: /{w=$0; sub(/^desc: Trigger: Client Request: /, "", w)}
              /^totals: /{print w "\t" $2}' "$f"
done > "$out/ir.tsv"
awk -F'\t' '{ split($1, p, " "); k = p[1] " " p[2]; n[k " " p[3]]++; ir[k " " p[3]] += $2; if (!(k in seen)) { seen[k] = 1; order[++m] = k } }
  END {
    print "| document | documents | posted, instructions each | plain inserts, instructions each | ratio |"
    print "|---|---|---|---|---|"
    for (j = 1; j <= m; ++j) {
      k = order[j]; a = ir[k " posted"] / n[k " posted"]; b = ir[k " plain"] / n[k " plain"]
      printf "| %s | %d | %.0f | %.0f | %.2f× |\n", k, n[k " posted"], a, b, (b > 0 ? a / b : 0)
    }
  }' "$out/ir.tsv"
grep -E "RATIO" "$out/log" | sed 's/^/  (wall clock under valgrind) /' >&2 || true
echo "(callgrind's files and the log: $out)" >&2
