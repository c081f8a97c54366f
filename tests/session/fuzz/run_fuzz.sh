#!/usr/bin/env bash
# Builds the session-layer fuzz target with clang and libFuzzer (the suite database, the database
# layer and its driver, the shared routines and the host's session, all instrumented), then runs it
# for a bounded time over its seeds.
# Usage: run_fuzz.sh SOURCE_ROOT WORK_DIR SECONDS. Exits 77 (skipped) when clang or libFuzzer is missing.
set -euo pipefail
root=$1; work=$2; seconds=${3:-20}
cxx=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$cxx" ]; then echo "clang++ not found: skipped"; exit 77; fi
mkdir -p "$work/corpus" "$work/obj"
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
     "$cxx" -x c++ -fsanitize=fuzzer - -o "$work/probe" 2>/dev/null; then
  echo "libFuzzer not available: skipped"; exit 77
fi
qtlibexec=$(pkg-config --variable=libexecdir Qt6Core 2>/dev/null || echo /usr/lib/qt6/libexec)
qt_cflags=$(pkg-config --cflags Qt6Core Qt6Gui)
qt_libs=$(pkg-config --libs Qt6Core Qt6Gui)
cache=$(command -v ccache || true)

# The schema scripts, embedded as the library embeds them.
{
  echo '<RCC><qresource prefix="/suitedb">'
  for f in "$root"/suitedb/schema/*.sql; do echo "<file alias=\"schema/$(basename "$f")\">$f</file>"; done
  echo '</qresource></RCC>'
} > "$work/schema.qrc"
"$qtlibexec/rcc" --name suitedb_schema -o "$work/obj/qrc_schema.cpp" "$work/schema.qrc"
for h in platform/db/Database.h platform/db/Query.h; do
  "$qtlibexec/moc" -I"$root" "$root/$h" -o "$work/obj/moc_$(basename "$h" .h).cpp"
done

srcs=("$root/tests/session/fuzz/SessionLayerFuzz.cpp" "$root/session/SharedRoutines.cpp"
      "$root/host/HostSession.cpp" "$root"/platform/db_suitedb/*.cpp "$work"/obj/*.cpp)
for f in "$root"/suitedb/*.cpp "$root"/suitedb/sql/*.cpp "$root"/platform/db/*.cpp; do
  case "$f" in */suitedb/main.cpp|*/platform/db/QueryModel.cpp) ;; *) srcs+=("$f") ;; esac
done
flags=(-std=c++20 -gline-tables-only -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root" -I"$work/obj" $qt_cflags)
# One object per source, two at a time; ccache keeps them between runs.
printf '%s\n' "${srcs[@]}" | xargs -P 2 -I{} sh -c \
  'o="$0/obj/$(echo "$1" | md5sum | cut -c1-16).o"; $2 "$3" -c "$1" -o "$o" ${4}' \
  "$work" {} "$cache" "$cxx" "${flags[*]}"
objs=()
for f in "${srcs[@]}"; do objs+=("$work/obj/$(echo "$f" | md5sum | cut -c1-16).o"); done
"$cxx" -fsanitize=fuzzer,address,undefined "${objs[@]}" -o "$work/fuzz_session_layer" $qt_libs -lsqlite3 -lbidgcc000

# The run makes a database folder of its own under TMPDIR and never removes it (the target ends
# without tearing down): a fresh folder inside the work folder each run.
export TMPDIR="$work/tmp"
rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
"$work/fuzz_session_layer" -max_total_time="$seconds" -timeout=10 -max_len=2048 -rss_limit_mb=2048 \
  -error_exitcode=1 -timeout_exitcode=1 -artifact_prefix="$work/" \
  "$work/corpus" "$root/tests/session/fuzz/seeds"
