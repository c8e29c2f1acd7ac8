#!/usr/bin/env bash
# Runs script letters alone, each followed by the exact search, on STP instances, and compares
# every result with the optimum of the default exact road (program 2, trusted).
#
#   bench/letter_loss_sweep.sh [--jobs N] [--cap SECONDS] [--letters FILE] DIR|FILE.stp ...
#   bench/letter_loss_sweep.sh --generate DIR COUNT SEED [VERTICES]
#
# --generate writes COUNT random instances rand_SEED_K.stp (K = 1..COUNT) into DIR: VERTICES
# vertices (default 1000), a random spanning tree plus random further edges up to 2 edges per
# vertex (no loops, no parallel edges), costs 1 to 10, terminals 10, 20, 50, 100 or 200 (by K)
# chosen at random. The numbers come from a Park-Miller generator in awk, so a seed gives the same
# files with any awk.
#
# A sweep runs, for every .stp file under the folders given (or every file given), the default
# road `program=2` for the optimum (R-maxSec = the cap, default 60; a file it does not prove is
# counted as `open` and left out), then every configuration: one line of settings each, from
# --letters FILE or else the built-in list below, each run as `program=2 algorithm=reduction
# algo2=exact verbose=1 R-first=LETTER ...`. A run is a loss when it finds no valid tree, when its
# tree costs less than the optimum, or when the exact search closed (its last "final Lower: L /
# upper: U" line with L = U) while the tree costs more than the optimum. A run that timed out
# above the optimum is counted as `timeout`, not as a loss. Runs go N at a time (default 2).
# STEINER_BENCH names the program (default build-rel/bin/steiner_bench).
#
# One line per file without an optimum ("open"), one per loss or time-out (status, configuration,
# file, optimum, value, final line), then
# one line per configuration and last one line of key=value pairs: instances (with an optimum),
# open, runs, losses, timeouts, seconds. The exit status is 1 when there was a loss.
set -u

generate() {
  local dir=$1 count=$2 seed=$3 vertices=${4:-1000}
  mkdir -p "$dir" || exit 2
  local k
  for ((k = 1; k <= count; ++k)); do
    awk -v V="$vertices" -v seed="$seed" -v k="$k" '
      function next_random() { state = (state * 48271) % 2147483647; return state }
      function pick(n) { return 1 + next_random() % n }
      BEGIN {
        state = (seed * 1000003 + k * 7919) % 2147483647
        if (state <= 0) state += 2147483646
        for (i = 0; i < 10; ++i) next_random()
        split("10 20 50 100 200", sizes, " ")
        T = sizes[1 + (k - 1) % 5]
        if (T > V) T = V
        E = 0
        for (v = 2; v <= V; ++v) {
          u = pick(v - 1)
          key = (u < v ? u "-" v : v "-" u)
          used[key] = 1
          E++; eu[E] = u; ev[E] = v; ec[E] = pick(10)
        }
        target = 2 * V
        tries = 0
        while (E < target && tries < 50 * V) {
          tries++
          u = pick(V); v = pick(V)
          if (u == v) continue
          key = (u < v ? u "-" v : v "-" u)
          if (key in used) continue
          used[key] = 1
          E++; eu[E] = u; ev[E] = v; ec[E] = pick(10)
        }
        # Terminals: a partial shuffle of the vertices.
        for (v = 1; v <= V; ++v) order[v] = v
        for (i = 1; i <= T; ++i) {
          j = i + next_random() % (V - i + 1)
          t = order[i]; order[i] = order[j]; order[j] = t
        }
        print "33D32945 STP File, STP Format Version 1.0"
        print "SECTION Comment"
        printf "Name \"rand_%d_%d\"\n", seed, k
        print "END"
        print ""
        print "SECTION Graph"
        print "Nodes " V
        print "Edges " E
        for (i = 1; i <= E; ++i) print "E " eu[i] " " ev[i] " " ec[i]
        print "END"
        print ""
        print "SECTION Terminals"
        print "Terminals " T
        for (i = 1; i <= T; ++i) print "T " order[i]
        print "END"
        print ""
        print "EOF"
      }' >"$dir/rand_${seed}_${k}.stp" || exit 2
  done
  echo "instances=$count seed=$seed vertices=$vertices dir=$dir"
}

if [ "${1:-}" = --generate ]; then
  if [ $# -lt 4 ]; then
    echo "usage: $0 --generate DIR COUNT SEED [VERTICES]" >&2
    exit 2
  fi
  generate "$2" "$3" "$4" "${5:-1000}"
  exit 0
fi

jobs=2
cap=60
letters=""
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) jobs=$2; shift 2 ;;
    --cap) cap=$2; shift 2 ;;
    --letters) letters=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 1 ]; then
  echo "usage: $0 [--jobs N] [--cap SECONDS] [--letters FILE] DIR|FILE.stp ..." >&2
  exit 2
fi
bench=${STEINER_BENCH:-build-rel/bin/steiner_bench}
if [ ! -x "$bench" ]; then
  echo "$0: $bench is not an executable (set STEINER_BENCH)" >&2
  exit 2
fi
configs=()
if [ -n "$letters" ]; then
  while IFS= read -r line; do
    [ -n "$line" ] && [ "${line:0:1}" != "#" ] && configs+=("$line")
  done <"$letters"
else
  configs=("R-first=x" "R-first=x gMaxDeg=16" "R-first=x gUseDist=0" "R-first=Z newGrid=1" "R-first=1")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$@" -name '*.stp' -type f | sort >"$work/files"
export bench cap work

# One run: prints "value final-lower final-upper valid" (final bounds "-" when absent).
run_one() {
  local file=$1
  shift
  local out
  out=$(timeout $((2 * cap + 5)) "$bench" "$file" "R-maxSec=$cap" "$@" 2>&1)
  local last final
  last=$(tail -n 1 <<<"$out")
  final=$(grep -a 'final Lower:' <<<"$out" | tail -n 1)
  local value valid lower upper
  value=$(sed -n 's/.*\bvalue=\([-0-9]*\).*/\1/p' <<<"$last")
  valid=$(sed -n 's/.*\bvalid=\([01]\).*/\1/p' <<<"$last")
  lower=$(sed -n 's/.*final Lower: \([-0-9]*\) \/ upper: \([-0-9]*\).*/\1/p' <<<"$final")
  upper=$(sed -n 's/.*final Lower: \([-0-9]*\) \/ upper: \([-0-9]*\).*/\2/p' <<<"$final")
  echo "${value:--} ${lower:--} ${upper:--} ${valid:-0}"
}
export -f run_one

start=$(date +%s)
# Optima from the default road.
xargs -a "$work/files" -P "$jobs" -I{} bash -c '
  line=$(timeout $((2 * cap + 5)) "$bench" "$1" program=2 "R-maxSec=$cap" 2>/dev/null | tail -n 1)
  value=$(sed -n "s/.*\bvalue=\([-0-9]*\).*/\1/p" <<<"$line")
  proven=$(sed -n "s/.*\bproven=\([01]\).*/\1/p" <<<"$line")
  if [ "$proven" = 1 ]; then echo "$1	$value"; else echo "$1	open"; fi
' _ {} >"$work/optima"
instances=$(awk -F'\t' '$2 != "open"' "$work/optima" | wc -l)
open=$(awk -F'\t' '$2 == "open"' "$work/optima" | wc -l)

# Every configuration on every instance with an optimum.
: >"$work/tasks"
for ((c = 0; c < ${#configs[@]}; ++c))
  do awk -F'\t' -v c="$c" '$2 != "open" { print c "\t" $1 "\t" $2 }' "$work/optima" >>"$work/tasks"
done
printf '%s\n' "${configs[@]}" >"$work/configs"
xargs -a "$work/tasks" -d '\n' -P "$jobs" -I{} bash -c '
  IFS=$'"'"'\t'"'"' read -r c file optimum <<<"$1"
  config=$(sed -n "$((c + 1))p" "$work/configs")
  read -r -a settings <<<"$config"
  read -r value lower upper valid <<<"$(run_one "$file" program=2 algorithm=reduction algo2=exact verbose=1 "${settings[@]}")"
  status=ok
  if [ "$valid" != 1 ] || [ "$value" = - ]; then status=LOSS
  elif [ "$value" -lt "$optimum" ]; then status=LOSS
  elif [ "$value" -gt "$optimum" ]; then
    if [ "$lower" != - ] && [ "$lower" = "$upper" ]; then status=LOSS; else status=TIMEOUT; fi
  fi
  echo "$status	$c	$file	$optimum	$value	final $lower / $upper"
' _ {} >"$work/results"
seconds=$(($(date +%s) - start))

awk -F'\t' '$2 == "open" { print "open\t" $1 }' "$work/optima"
grep -v '^ok' "$work/results" | sort -k2,2n -k3,3 | while IFS=$'\t' read -r status c file optimum value final; do
  echo "$status	[$(sed -n "$((c + 1))p" "$work/configs")]	$file	optimum $optimum	value $value	$final"
done
losses=0
timeouts=0
for ((c = 0; c < ${#configs[@]}; ++c)); do
  read -r runs lost timed < <(awk -F'\t' -v c="$c" '$2 == c { n++; if ($1 == "LOSS") l++; if ($1 == "TIMEOUT") t++ }
    END { print n + 0, l + 0, t + 0 }' "$work/results")
  echo "[${configs[$c]}] runs=$runs losses=$lost timeouts=$timed"
  losses=$((losses + lost))
  timeouts=$((timeouts + timed))
done
runs=$(wc -l <"$work/results")
echo "instances=$instances open=$open configurations=${#configs[@]} runs=$runs losses=$losses timeouts=$timeouts seconds=$seconds"
[ "$losses" = 0 ]
