#!/usr/bin/env bash
# Runs the fuzz targets built in <bin-dir> (by default build-test/fuzz/bin), several at a time, and
# fails when any target reports a crash, a sanitizer finding, a leak, an input that runs past the
# time-out or memory past the budget.
#
#   scripts/fuzz.sh [bin-dir]                          the fixed form (what scripts/test.sh runs)
#   scripts/fuzz.sh [bin-dir] fixed [target...]        the fixed form, of some targets
#   scripts/fuzz.sh [bin-dir] <seconds> [target...]    the exploring form
#
# The fixed form: each target starts from the inputs of its <target>.seeds list only (the fixtures
# of its format and the kept findings in fuzz/kept), in a fresh corpus folder that is removed
# afterwards, and runs one process with the fixed seed 1 for the fixed number of inputs in
# <target>.runs. Nothing that an earlier run left behind takes part. Its summary line gives the
# number of inputs run, the same on every run. Where address randomisation can be turned off, each
# run also tries exactly the same inputs, so the same tree gets the same verdict on every run on one
# machine; elsewhere a few branches that compare addresses may lead a run to other inputs after its
# seeds and kept findings.
#
# The exploring form runs each target for <seconds> on a corpus that grows from run to run in
# <work>/fuzz-corpus/<target> (the seeds are copied in first), with a seed of libFuzzer's choosing.
#
# A finding's input lands in <work>/fuzz-findings/<target>/, the log in <work>/fuzz-logs/; <work> is
# <bin-dir>/.. unless FUZZ_WORK names another folder.
# Environment: FUZZ_JOBS (targets at a time, default: the number of cores), FUZZ_RSS_MB (memory
# budget per target, default 512), FUZZ_TIMEOUT (seconds per input, default 10), FUZZ_WORK, and for
# the exploring form FUZZ_SEED (the seed), FUZZ_FRESH=1 (start from the seeds alone: the corpus of
# earlier runs is emptied first) and FUZZ_ARGS (more libFuzzer options, e.g. -max_len=4096).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build-test/fuzz/bin}" && pwd)
mode=${2:-fixed}
shift $(( $# > 2 ? 2 : $# ))
if [ "$mode" != fixed ] && ! [[ "$mode" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: the second argument is 'fixed' or a number of seconds, not '$mode'" >&2
  exit 2
fi
jobs=${FUZZ_JOBS:-$(nproc)}
rss=${FUZZ_RSS_MB:-512}
per_input=${FUZZ_TIMEOUT:-10}
work=${FUZZ_WORK:-$(dirname "$bin")}
mkdir -p "$work"
work=$(cd "$work" && pwd)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in "$bin"/fuzz_*.seeds; do [ -f "$seeds" ] && targets+=("$(basename "$seeds" .seeds)"); done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz.sh: no fuzz targets in $bin" >&2
  exit 1
fi

# The fuzzers' own options, not those of the test run.
# A small quarantine: a fresh page for every allocation costs more than the run can spare.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The seed files of a target that exist, in the order of its list.
seed_files() {
  while IFS= read -r seed; do
    if [ -n "$seed" ] && [ -f "$seed" ]; then printf '%s\n' "$seed"; fi
  done < "$bin/$1.seeds"
}

# The fixed form runs without address randomisation where the system allows it: a few branches
# (in the standard library's string copies, for one) compare addresses, and the coverage they add
# would otherwise steer each run a little differently.
fixed_prefix=()
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed_prefix=(setarch "$(uname -m)" -R); fi

run_fixed() {
  local t=$1 log=$2 findings=$3
  local runs
  runs=$(cat "$bin/$t.runs" 2>/dev/null || echo 10000)
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/tarvane-fuzz-$t.XXXXXX")
  mkdir "$dir/corpus" "$dir/in"
  # The inputs go in one by one, in the order of the list (a folder would be read in the order
  # its file system keeps), under names free of the commas that separate them.
  local n=0 list=""
  while IFS= read -r seed; do
    n=$((n + 1))
    cp "$seed" "$dir/in/$n"
    list+="${list:+,}$dir/in/$n"
  done < <(seed_files "$t")
  printf '%s' "$list" > "$dir/inputs"
  echo "$n" > "$log.inputs"
  local status=0
  # Beside the per-input time-out, a bound on the whole run, so that nothing hangs the test step.
  timeout --kill-after=30 900 "${fixed_prefix[@]}" \
    "$bin/$t" -seed=1 -runs="$runs" -reload=0 -rss_limit_mb="$rss" -timeout="$per_input" \
      -dict="$bin/$t.dict" -artifact_prefix="$findings" -print_final_stats=1 \
      ${list:+-seed_inputs=@"$dir/inputs"} "$dir/corpus" >"$log" 2>&1 || status=$?
  rm -rf "$dir"
  echo "$status" > "$log.status"
}

run_exploring() {
  local t=$1 log=$2 findings=$3
  local corpus="$work/fuzz-corpus/$t"
  [ "${FUZZ_FRESH:-0}" = 1 ] && rm -rf "$corpus"
  mkdir -p "$corpus"
  while IFS= read -r seed; do
    cp -n "$seed" "$corpus/seed-$(basename "$seed")"
  done < <(seed_files "$t")
  local status=0
  timeout --kill-after=30 $((mode + 120)) \
    "$bin/$t" -max_total_time="$mode" -rss_limit_mb="$rss" -timeout="$per_input" \
      ${FUZZ_SEED:+-seed="$FUZZ_SEED"} ${FUZZ_ARGS:-} -dict="$bin/$t.dict" -artifact_prefix="$findings" \
      -print_final_stats=1 "$corpus" >"$log" 2>&1 || status=$?
  echo "$status" > "$log.status"
}

run_one() {
  local t=$1
  local findings="$work/fuzz-findings/$t/" log="$work/fuzz-logs/$t.log"
  mkdir -p "$findings" "$(dirname "$log")"
  rm -f "$log.status" "$log.inputs"
  if [ "$mode" = fixed ]; then run_fixed "$t" "$log" "$findings"; else run_exploring "$t" "$log" "$findings"; fi
}

running=0
for t in "${targets[@]}"; do
  [ -x "$bin/$t" ] || { echo "fuzz.sh: no target $bin/$t" >&2; exit 1; }
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for t in "${targets[@]}"; do
  log="$work/fuzz-logs/$t.log"
  status=$(cat "$log.status" 2>/dev/null || echo 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    if [ "$mode" = fixed ]; then
      echo "fuzz $t: clean, ${execs:-?} inputs run, the first $(cat "$log.inputs") from its seeds and kept findings"
    else
      echo "fuzz $t: clean, ${execs:-?} executions in ${mode} s"
    fi
  else
    failed=1
    echo "fuzz $t: FAILED (status $status), reproducer in $work/fuzz-findings/$t/; log tail:"
    tail -40 "$log"
  fi
done
exit "$failed"
