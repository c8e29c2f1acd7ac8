#!/usr/bin/env bash
# Runs the solver on the desktop program's road (an .out network, the .sto and the log it watches)
# with a time limit, on every .stp file under DIR, and says how each run ended.
#
#   bench/time_limit_sweep.sh [--program 1|2|3|4] DIR OPTIMA.tsv SECONDS [name=value ...]
#
# Each instance is written as a network file by bench/stp_to_out.sh and solved by
# `Tesmo net.out PROGRAM net.sto net.log R-maxSec=SECONDS screen=0 name=value ...` in a scratch
# folder (killed at twice the limit and 30 s more). OPTIMA.tsv: tables of optima, separated by
# commas, each with a header line that names an "optimum" column, the instance path first
# (matched as the end of the file's path): the table of steiner_sweep.sh, or faults/README.tsv.
# TESMO names the program (default build-rel/bin/Tesmo).
#
# One line per file: optimum, cost written, exit status, seconds and how the run ended:
#   solved   exit 0, a .sto that claims its result optimal (program 2: "Comment 'Optimal tree'";
#            3 and 4: a network of all optimal trees), of the optimum's cost; program 1 claims
#            nothing
#   tree     exit 0, a .sto with a tree that it does not claim optimal
#   no-tree  anything else: a failed check ("Warning:" in the log), an error ("Error:"), a run
#            killed at the cap, or no .sto
# with WRONG after it for a result claimed optimal at another cost, BELOW for a cost under the
# optimum and DUMP when an instance dump (*.error.stp) was left. The last line sums them.
set -u
program=2
if [ "${1:-}" = --program ]; then
  program=$2
  shift 2
fi
if [ $# -lt 3 ] || ! [[ $3 =~ ^-?[0-9]+$ ]]; then
  echo "usage: $0 [--program 1|2|3|4] DIR OPTIMA.tsv SECONDS [name=value ...]" >&2
  exit 2
fi
case $program in 1 | 2 | 3 | 4) ;; *)
  echo "$0: program must be 1, 2, 3 or 4" >&2
  exit 2
  ;;
esac
dir=$1
optima=$2
cap=$3
shift 3
tesmo=${TESMO:-build-rel/bin/Tesmo}
tesmo=$(realpath "$tesmo" 2>/dev/null || echo "$tesmo")
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$tesmo" ]; then
  echo "$0: $tesmo is not an executable (set TESMO)" >&2
  exit 2
fi
IFS=, read -r -a tables <<<"$optima"
for table in "${tables[@]}"; do
  if [ ! -r "$table" ]; then
    echo "$0: cannot read $table" >&2
    exit 2
  fi
done
kill_after=$((2 * (cap > 0 ? cap : 0) + 30))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }

instances=0 solved=0 trees=0 no_tree=0 failed_checks=0 errors=0 killed=0 wrong=0 below=0 dumps=0 total=0
while IFS= read -r file; do
  optimum=$(awk -F'\t' -v f="$file" '
    FNR == 1 { column = 0; for (i = 1; i <= NF; ++i) if ($i == "optimum") column = i; next }
    column > 0 && length($1) > 0 && substr(f, length(f) - length($1) + 1) == $1 { print $column; exit }' "${tables[@]}")
  run="$work/run"
  rm -rf "$run"
  mkdir -p "$run"
  instances=$((instances + 1))
  if ! "$here/stp_to_out.sh" "$file" >"$run/net.out" 2>/dev/null; then
    printf '%s optimum=%s cost=- status=- seconds=0 no-tree (not converted)\n' "${file#"$dir"/}" "${optimum:-?}"
    no_tree=$((no_tree + 1))
    continue
  fi
  start=$(date +%s.%N)
  (cd "$run" && timeout "$kill_after" "$tesmo" net.out "$program" net.sto net.log "R-maxSec=$cap" screen=0 "$@" \
    >/dev/null 2>&1)
  rc=$?
  elapsed=$(calc "$(date +%s.%N) - $start")
  total=$(calc "$total + $elapsed")
  cost=-
  [ -f "$run/net.sto" ] && cost=$(sed -n 's/^Cost \([0-9]*\)$/\1/p' "$run/net.sto" | head -n 1)
  [ -z "$cost" ] && cost=-
  claimed=0
  if [ -f "$run/net.sto" ]; then
    if [ "$program" = 2 ]; then
      grep -qx "Comment 'Optimal tree'" "$run/net.sto" && claimed=1
    elif [ "$program" != 1 ]; then
      grep -qx "Section MP-Network" "$run/net.sto" && claimed=1
    fi
  fi
  failed=0 error=0
  [ -f "$run/net.log" ] && grep -q '^Warning:' "$run/net.log" && failed=1
  [ -f "$run/net.log" ] && grep -q '^Error:' "$run/net.log" && error=1
  if [ "$rc" = 0 ] && [ -f "$run/net.sto" ] && [ "$failed" = 0 ] && [ "$error" = 0 ]; then
    if [ "$claimed" = 1 ] && { [ "$cost" = - ] || [ "$cost" = "${optimum:-}" ]; }; then
      how=solved
      solved=$((solved + 1))
    else
      how=tree
      trees=$((trees + 1))
    fi
  else
    how=no-tree
    no_tree=$((no_tree + 1))
    [ "$failed" = 1 ] && failed_checks=$((failed_checks + 1)) && how="$how (failed check)"
    [ "$error" = 1 ] && errors=$((errors + 1)) && how="$how (error)"
    [ "$rc" = 124 ] && killed=$((killed + 1)) && how="$how (killed)"
  fi
  if [ "$claimed" = 1 ] && [ "$cost" != - ] && [ -n "$optimum" ] && [ "$cost" != "$optimum" ]; then
    wrong=$((wrong + 1))
    how="$how WRONG"
  fi
  if [ "$cost" != - ] && [ -n "$optimum" ] && [ "$cost" -lt "$optimum" ]; then
    below=$((below + 1))
    how="$how BELOW"
  fi
  if compgen -G "$run/*.error.stp" >/dev/null; then
    dumps=$((dumps + 1))
    how="$how DUMP"
  fi
  printf '%s optimum=%s cost=%s status=%s seconds=%s %s\n' "${file#"$dir"/}" "${optimum:-?}" "$cost" "$rc" "$elapsed" "$how"
done < <(find "$dir" -name '*.stp' | sort)

printf 'program=%s seconds_limit=%s instances=%d solved=%d tree=%d no_tree=%d failed_checks=%d errors=%d killed=%d wrong=%d below=%d dumps=%d seconds=%s\n' \
  "$program" "$cap" "$instances" "$solved" "$trees" "$no_tree" "$failed_checks" "$errors" "$killed" "$wrong" "$below" "$dumps" "$total"
[ "$wrong" = 0 ] && [ "$below" = 0 ]
