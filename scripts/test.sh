#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal suite, the
# play trials against the real simulation server (label realserver, Release build only), the
# suite under AddressSanitizer and UndefinedBehaviorSanitizer (clang, build-sanitize/; there
# without the tests that run no program of that build and with three of the ten kick-off
# scenes), and 30 seconds of every fuzz target of that build. FUZZ_SECONDS changes the 30.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The simulation server, where it is provided next to the project (needs root).
shared=../shared/realserver
if [ -f "$shared/install.sh" ]; then bash "$shared/install.sh"; fi
jobs=$(nproc 2>/dev/null || echo 2)
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# The libraries and the tests as unity sources: far fewer compiler runs on a small machine.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DUNITY_LIBRARIES=ON -DUNITY_TESTS=ON \
  "${launcher[@]}"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" -LE realserver

# The real-server trials, verbose so that each one's summary line, or why it was skipped, shows.
# Where ../shared/realserver exists they must run: a skipped one fails the run. They run side by
# side, each in network namespaces of its own. Sync mode keeps the pace of a trial apart from the load, but
# not its start (the server runs freely until a robot connects), so outcomes vary from run to run and every
# threshold allows for the rate measured under load.
realserver_log=build/realserver-tests.log
ctest --test-dir build -V -L realserver -j "$jobs" 2>&1 | tee "$realserver_log"
if [ -d "$shared" ] && grep -Eq '\*\*\*Skipped|Not Run|No tests were found' "$realserver_log"; then
  echo "test.sh: real-server tests skipped or missing although $shared exists" >&2
  exit 1
fi

# Sanitizer build: libraries, programs and tests with ASan and UBSan (and the coverage hooks of
# the fuzz targets, which the same build links); no benchmarks, and neither the network data tools
# nor the tests that run no program of this build but those (BUILD_TOOLS: Python, shell, generated
# files; they ran above); -O1 keeps it quick.
san=build-sanitize
cmake -S . -B "$san" -DCMAKE_CXX_COMPILER=clang++ -DENABLE_FUZZING=ON -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF \
  -DBUILD_TOOLS=OFF -DUNITY_LIBRARIES=ON -DUNITY_TESTS=ON -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" "${launcher[@]}"
cmake --build "$san" -j "$jobs"
# Reports also go to files, so that one from a process whose standard error a test captures
# or discards still fails the run; status 86 keeps a report apart from an expected exit 1.
# Leaks are left to the fuzz targets: the player keeps its objects for the life of the process,
# so tests that build and drop agents would report them by design.
reports=$san/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=0:exitcode=86:log_path=$PWD/$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86:log_path=$PWD/$reports/ubsan"
# Of the ten kick-off scenes (each the whole team, eleven processes) three run here: the two kick-offs the
# team plays and an older one whose pass aims relative to a team-mate. The others differ from these only in
# their set play, which the strategy tests run here too; all ten ran in the normal build above.
scenes_left_out='^OlderKickOffScene\.(DirectBackPassAndShot|Kelbrica2016RunnersSetOff|Kelbrica2016VRunnersSetOff|'\
'Kelbrica2017v2SidePass|Kelbrica2018SidePass|RoboCup2018BlockersDropDown|BlockSetPlayRunsOn)$'
ctest_status=0
ctest --test-dir "$san" --output-on-failure -j "$jobs" -LE realserver -E "$scenes_left_out" || ctest_status=$?
if compgen -G "$reports/*" >/dev/null; then
  for f in "$reports"/*; do
    echo "== sanitizer report $f"
    cat "$f"
  done
  echo "test.sh: sanitizer reports in the sanitizer suite" >&2
  exit 1
fi
[ "$ctest_status" -eq 0 ] || exit "$ctest_status"
unset ASAN_OPTIONS UBSAN_OPTIONS

# Every target fuzzes for its whole time, one per core at once; their outputs follow in turn.
targets="perception framing say xml_files text_files network_file command_line"
seconds=${FUZZ_SECONDS:-30}
mkdir -p "$san/fuzz"
fuzz_status=0
# shellcheck disable=SC2016,SC2086
printf '%s\n' $targets | xargs -P "$jobs" -I{} sh -c \
  'FUZZ_BUILD="$1" bash scripts/fuzz.sh "$2" "$3" >"$1/fuzz/$2.log" 2>&1' sh "$san" {} "$seconds" ||
  fuzz_status=$?
for target in $targets; do
  echo "== fuzzing $target for $seconds s"
  cat "$san/fuzz/$target.log"
done
if [ "$fuzz_status" -ne 0 ]; then
  echo "test.sh: a fuzz target failed (see above)" >&2
  exit 1
fi
