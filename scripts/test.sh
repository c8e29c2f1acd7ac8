#!/usr/bin/env bash
# Sets up, builds everything with address and undefined-behaviour sanitizers, and runs all tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
build="$root/build-test"
# -O1 keeps the sanitizer run fast enough for the real-data tests; asserts stay on.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
      -DTARVANE_SANITIZE=ON
cmake --build "$build" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
cd "$build"
# ctest starts first the tests that took longest in the last run in this build folder. A fresh
# folder knows none, and the longest test (the reduced-median network of the binary language data,
# about six minutes under the sanitizers) would start near the end and run on alone: named here, it
# runs beside the others from the start. Only the order changes.
costs=Testing/Temporary/CTestCostData.txt
if [ ! -s "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  printf '%s\n' "ReducedMedianSharedData.RingeBinaryNetwork 1 400" "---" >"$costs"
fi
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
# The readers under the fuzzer (built when clang with libFuzzer is there), in the fixed form: from
# the seeds and kept findings only, with a fixed seed and number of inputs, so that on one machine
# where address randomisation can be turned off the same tree gets the same verdict on every run.
if [ -d "$build/fuzz/bin" ]; then
  "$root/scripts/fuzz.sh" "$build/fuzz/bin"
fi
