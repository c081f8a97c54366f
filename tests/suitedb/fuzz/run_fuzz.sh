#!/usr/bin/env bash
# Builds the front-end fuzz target with clang and libFuzzer, then runs it for a bounded time.
# Usage: run_fuzz.sh SOURCE_ROOT WORK_DIR SECONDS. Exits 77 (skipped) when clang or libFuzzer is missing.
set -euo pipefail
root=$1; work=$2; seconds=${3:-20}
cxx=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$cxx" ]; then echo "clang++ not found: skipped"; exit 77; fi
mkdir -p "$work/corpus"
qt_flags=$(pkg-config --cflags --libs Qt6Core 2>/dev/null || echo "-I/usr/include/x86_64-linux-gnu/qt6 -I/usr/include/x86_64-linux-gnu/qt6/QtCore -lQt6Core")
srcs=("$root/tests/suitedb/fuzz/FrontEndFuzz.cpp" "$root/suitedb/Error.cpp" "$root/suitedb/Values.cpp" "$root/suitedb/Decimal.cpp"
      "$root/suitedb/OracleFunctions.cpp" "$root/suitedb/sql/Lexer.cpp" "$root/suitedb/sql/Parser.cpp"
      "$root/suitedb/sql/Translator.cpp")
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
     "$cxx" -x c++ -fsanitize=fuzzer - -o "$work/probe" 2>/dev/null; then
  echo "libFuzzer not available: skipped"; exit 77
fi
"$cxx" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root" $qt_flags -lsqlite3 "${srcs[@]}" \
  -o "$work/fuzz_suitedb_frontend" $qt_flags -lsqlite3 -lbidgcc000
"$work/fuzz_suitedb_frontend" -max_total_time="$seconds" -timeout=10 -max_len=4096 -rss_limit_mb=2048 \
  -error_exitcode=1 -timeout_exitcode=1 \
  "$work/corpus" "$root/tests/suitedb/fuzz/seeds"
