#!/usr/bin/env bash
# Runs every script letter alone (and each setting of bench/letter_variants.tsv that switches a
# test of it) before the exact search, on the instances of a library folder and on generated
# instances, and reports every value above the optimum, every tree below it and every crash.
#
#   bench/letter_sweep.sh [--library DIR OPTIMA.tsv] [--generated COUNT VERTICES [FIRST_SEED]]
#                         [--letters "x y z"] [--variants FILE|none] [--seconds N] [--jobs N]
#                         [--work DIR] [name=value ...]
#
# Each run is `steiner_bench FILE program=2 algorithm=reduction R-first=LETTER algo2=exact
# R-maxSec=N [variant] [name=value ...]`. The optimum of a library instance comes from OPTIMA.tsv
# (the column headed "optimum", else the fifth, as in steiner_sweep.sh; the faults folder's
# README.tsv serves as well); a generated instance (bench's steiner_gen, seeds FIRST_SEED on, default
# 1) is solved first by the default exact road (program 2), and one that road does not prove
# within the time is left out and counted. Runs go in parallel, --jobs at a time (default: the
# machine's cores). --seconds (default 60) caps each run (R-maxSec; killed 5 s after).
# STEINER_BENCH and STEINER_GEN name the programs (default build-rel/bin/...).
#
# One line per finding:
#   WRONG    proven, but the value is not the optimum; or a lower bound above the optimum
#   BELOW    a valid tree below the optimum (the optimum is wrong)
#   LOST     the search after the letter proved a bound above the optimum: the letter deleted
#            every optimal tree (even where a tree stored before it is delivered); the search
#            after a heuristic letter proves nothing and never counts here
#   CRASH    no figures, an invalid tree, a signal or a failed check
#   ABOVE    value above the optimum, not proven; for the heuristic letters r and R no fault,
#            counted as heuristic_above
#   REFUSED  the letter needs what the run lacks and says so (`X` without a node script, `c`
#            without an LP library, the gridders' ascents without their restricted replacement)
#   TIMEOUT  the run reached the time cap
# Then one line per letter with findings, and last one line: instances runs lost wrong below
# lost_trees crashed above heuristic_above refused timeouts oracle_unsolved seconds, where lost
# counts WRONG, BELOW, LOST, CRASH and ABOVE of the other letters. Exit status 1 when lost > 0.
set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = --run-one ]; then
  # Worker: one line "file<TAB>optimum<TAB>letter<TAB>variant" from standard input.
  IFS=$'\t' read -r file optimum letter variant
  extra=()
  [ -n "${SWEEP_EXTRA:-}" ] && read -r -a extra <<<"$SWEEP_EXTRA"
  settings=()
  [ -n "$variant" ] && read -r -a settings <<<"$variant"
  start=$(date +%s.%N)
  out=$(mktemp)
  timeout $((SWEEP_CAP + 5)) "$SWEEP_BENCH" "$file" program=2 algorithm=reduction "R-first=$letter" \
    algo2=exact "R-maxSec=$SWEEP_CAP" "${settings[@]}" "${extra[@]}" >"$out" 2>&1
  rc=$?
  line=$(grep 'vertices=.*value=' "$out" | tail -n 1)
  refusal=$(grep -m 1 '^Warning: (' "$out")
  rm -f "$out"
  seconds=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }')
  value=$(sed -n 's/.*\bvalue=\([-0-9]*\).*/\1/p' <<<"$line")
  proven=$(sed -n 's/.*\bproven=\([01]\).*/\1/p' <<<"$line")
  valid=$(sed -n 's/.*\bvalid=\([01]\).*/\1/p' <<<"$line")
  lower=$(sed -n 's/.*\blower=\([-0-9]*\).*/\1/p' <<<"$line")
  searchLower=$(sed -n 's/.*\bsearch_lower=\([-0-9]*\).*/\1/p' <<<"$line")
  status=ok
  if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
    status=TIMEOUT
  elif [ -z "$value" ] && [ "$rc" = 1 ] && grep -qE 'No reduction specified|No LP library available|useAscent && !\(restrictedSpecial && testver\)' <<<"$refusal"; then
    status=REFUSED  # the letter needs what the run does not have: no answer, and no wrong one
  elif [ -z "$value" ] || [ "$valid" != 1 ] || [ "$rc" -gt 1 ]; then
    status=CRASH
  elif { [ "$proven" = 1 ] && [ "$value" != "$optimum" ]; } || [ "${lower:-0}" -gt "$optimum" ]; then
    status=WRONG
  elif [ "$value" -lt "$optimum" ]; then
    status=BELOW
  elif [ "$letter" != 1 ] && [ "${searchLower:--1}" -gt "$optimum" ]; then
    # (letter 1 scales the costs: its search's bound is in other units)
    status=LOST  # the search after the letter proved a bound above the optimum
  elif [ "$value" -gt "$optimum" ]; then
    if awk -v s="$seconds" -v c="$SWEEP_CAP" 'BEGIN { exit !(s >= c) }'; then status=TIMEOUT; else status=ABOVE; fi
  fi
  [ -n "$refusal" ] && [ "$status" != ok ] && rc="$rc ${refusal//$'\t'/ }"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$status" "$letter" "$variant" "$file" "$optimum" "${value:-?}" \
    "${proven:-?}" "$seconds" "lower=${lower:-?} search_lower=${searchLower:-?} rc=$rc"
  exit 0
fi

if [ "${1:-}" = --oracle ]; then
  # Worker: the default exact road on one generated file; prints "file<TAB>optimum" when proven.
  file=$2
  line=$(timeout $((SWEEP_CAP + 5)) "$SWEEP_BENCH" "$file" program=2 "R-maxSec=$SWEEP_CAP" 2>/dev/null | tail -n 1)
  value=$(sed -n 's/.*\bvalue=\([-0-9]*\).*/\1/p' <<<"$line")
  proven=$(sed -n 's/.*\bproven=\([01]\).*/\1/p' <<<"$line")
  if [ -n "$value" ] && [ "$proven" = 1 ]; then printf '%s\t%s\n' "$file" "$value"; else printf '%s\t?\n' "$file"; fi
  exit 0
fi

usage() {
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

library="" optima="" count=0 size=0 firstSeed=1 cap=60 work=""
jobs=$(nproc 2>/dev/null || echo 4)
letters="+ . 1 2 3 A B C E G K L M N O P Q R T U V X Y Z a b c d e g i l m n o p r s t u v x y z"
variants=$here/letter_variants.tsv
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --library) [ $# -ge 3 ] || usage; library=$2 optima=$3; shift 3 ;;
    --generated)
      [ $# -ge 3 ] || usage
      count=$2 size=$3
      shift 3
      if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then firstSeed=$1; shift; fi
      ;;
    --letters) [ $# -ge 2 ] || usage; letters=$2; shift 2 ;;
    --variants) [ $# -ge 2 ] || usage; variants=$2; shift 2 ;;
    --seconds) [ $# -ge 2 ] || usage; cap=$2; shift 2 ;;
    --jobs) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
    --work) [ $# -ge 2 ] || usage; work=$2; shift 2 ;;
    *=*) extra+=("$1"); shift ;;
    *) usage ;;
  esac
done
[ -n "$library" ] || [ "$count" -gt 0 ] || usage
bench=${STEINER_BENCH:-build-rel/bin/steiner_bench}
gen=${STEINER_GEN:-build-rel/bin/steiner_gen}
[ -x "$bench" ] || { echo "$0: $bench is not an executable (set STEINER_BENCH)" >&2; exit 2; }
if [ -n "$library" ]; then
  [ -d "$library" ] || { echo "$0: not a folder: $library" >&2; exit 2; }
  [ -r "$optima" ] || { echo "$0: cannot read $optima" >&2; exit 2; }
fi
if [ "$count" -gt 0 ] && [ ! -x "$gen" ]; then
  echo "$0: $gen is not an executable (set STEINER_GEN)" >&2
  exit 2
fi
if [ "$variants" != none ] && [ ! -r "$variants" ]; then
  echo "$0: cannot read $variants" >&2
  exit 2
fi
own_work=0
if [ -z "$work" ]; then
  work=$(mktemp -d)
  own_work=1
fi
mkdir -p "$work"
export SWEEP_BENCH SWEEP_CAP=$cap SWEEP_EXTRA="${extra[*]:-}"
SWEEP_BENCH=$(cd "$(dirname "$bench")" && pwd)/$(basename "$bench")
started=$(date +%s.%N)

# The instances with their optima.
instances=$work/instances.tsv
: >"$instances"
if [ -n "$library" ]; then
  find "$library" -name '*.stp' | sort | while IFS= read -r file; do
    optimum=$(awk -F'\t' -v f="$file" '
      NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "optimum") col = i; if (!col) col = 5; next }
      length($1) > 0 && substr(f, length(f) - length($1) + 1) == $1 { print $col; exit }' "$optima")
    [ -n "$optimum" ] && printf '%s\t%s\n' "$file" "$optimum"
  done >>"$instances"
fi
unsolved=0
if [ "$count" -gt 0 ]; then
  mkdir -p "$work/generated"
  for ((i = 0; i < count; ++i)); do
    seed=$((firstSeed + i))
    "$gen" "$size" "$seed" >"$work/generated/gen_${size}_$seed.stp"
  done
  find "$work/generated" -name "gen_${size}_*.stp" | sort |
    xargs -P "$jobs" -I{} "$0" --oracle {} >"$work/oracle.tsv"
  unsolved=$(awk -F'\t' '$2 == "?"' "$work/oracle.tsv" | wc -l)
  awk -F'\t' '$2 != "?"' "$work/oracle.tsv" | sort >>"$instances"
fi

# One job per instance, letter and variant.
jobsFile=$work/jobs.tsv
: >"$jobsFile"
while IFS=$'\t' read -r file optimum; do
  for letter in $letters; do
    printf '%s\t%s\t%s\t\n' "$file" "$optimum" "$letter" >>"$jobsFile"
    if [ "$variants" != none ]; then
      awk -F'\t' -v l="$letter" '$0 !~ /^#/ && $1 == l && NF >= 2 { print $2 }' "$variants" |
        while IFS= read -r v; do printf '%s\t%s\t%s\t%s\n' "$file" "$optimum" "$letter" "$v"; done >>"$jobsFile"
    fi
  done
done <"$instances"

results=$work/results.tsv
# Each job line goes to one worker on its standard input.
tr '\n' '\0' <"$jobsFile" | xargs -0 -P "$jobs" -I{} sh -c 'printf "%s\n" "$1" | "$0" --run-one' "$0" {} >"$results"

elapsed=$(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')
awk -F'\t' -v instances="$(wc -l <"$instances")" -v unsolved="$unsolved" -v seconds="$elapsed" '
  $1 != "ok" {
    printf "%s letter=%s%s file=%s optimum=%s value=%s proven=%s seconds=%s %s\n", $1, $2,
      ($3 == "" ? "" : " settings=\"" $3 "\""), $4, $5, $6, $7, $8, $9
  }
  {
    runs++
    heuristic = ($2 == "r" || $2 == "R")
    if ($1 == "WRONG") { wrong++; bad[$2]++ }
    else if ($1 == "BELOW") { below++; bad[$2]++ }
    else if ($1 == "CRASH") { crashed++; bad[$2]++ }
    else if ($1 == "LOST") { lostTrees++; bad[$2]++ }
    else if ($1 == "ABOVE" && heuristic) { habove++; hbad[$2]++ }
    else if ($1 == "ABOVE") { above++; bad[$2]++ }
    else if ($1 == "TIMEOUT") { timeouts++; slow[$2]++ }
    else if ($1 == "REFUSED") { refused++; stopped[$2]++ }
  }
  END {
    for (l in bad) printf "letter=%s lost=%d\n", l, bad[l]
    for (l in hbad) printf "letter=%s heuristic_above=%d\n", l, hbad[l]
    for (l in slow) printf "letter=%s timeouts=%d\n", l, slow[l]
    for (l in stopped) printf "letter=%s refused=%d\n", l, stopped[l]
    lost = wrong + below + crashed + above + lostTrees
    printf "instances=%d runs=%d lost=%d wrong=%d below=%d lost_trees=%d crashed=%d above=%d heuristic_above=%d refused=%d timeouts=%d oracle_unsolved=%d seconds=%s\n",
      instances, runs, lost, wrong, below, lostTrees, crashed, above, habove, refused, timeouts, unsolved, seconds
    exit (lost > 0 ? 1 : 0)
  }' "$results"
status=$?
[ "$own_work" = 1 ] && rm -rf "$work"
exit "$status"
