#!/usr/bin/env bash
# Builds the front-end fuzz target with clang and libFuzzer (a CMake build of this folder over the
# front-end library), then runs it for a bounded time.
# Usage: run_fuzz.sh SOURCE_ROOT WORK_DIR SECONDS. Exits 77 (skipped) when clang or libFuzzer is missing.
set -euo pipefail
root=$1; work=$2; seconds=${3:-20}
cxx=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$cxx" ]; then echo "clang++ not found: skipped"; exit 77; fi
mkdir -p "$work/corpus"
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
     "$cxx" -x c++ -fsanitize=fuzzer - -o "$work/probe" 2>/dev/null; then
  echo "libFuzzer not available: skipped"; exit 77
fi
# The fuzz target links the front-end library as the client library does (suitedb/FrontEnd.cmake).
generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$root/tests/suitedb/fuzz" -B "$work/build" "${generator[@]}" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >"$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" --target fuzz_suitedb_frontend
cp "$work/build/fuzz_suitedb_frontend" "$work/fuzz_suitedb_frontend"
"$work/fuzz_suitedb_frontend" -max_total_time="$seconds" -timeout=10 -max_len=4096 -rss_limit_mb=2048 \
  -error_exitcode=1 -timeout_exitcode=1 \
  "$work/corpus" "$root/tests/suitedb/fuzz/seeds"
