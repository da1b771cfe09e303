#!/usr/bin/env bash
# Builds everything (libraries, tests, benchmarks) and runs every test, under
# AddressSanitizer (with leak checking) and UndefinedBehaviorSanitizer: any
# report fails its test. QOVA_SANITIZE=OFF builds and tests without them (in
# build/test-plain). Installs missing Debian packages first (as root).
set -euo pipefail
SANITIZE="${QOVA_SANITIZE:-ON}"
[ "$SANITIZE" != ON ] || export QOVA_DEPS_SANITIZERS=1
source "$(dirname "$0")/build-env.sh"

PLAIN=
[ "$SANITIZE" = ON ] || PLAIN=-plain
BUILD="${QOVA_TEST_BUILD_DIR:-$ROOT/build/test$QOVA_COMPILER_SUFFIX$PLAIN}"
if [ "$SANITIZE" = ON ]; then
  # Leak checking stops every thread of the process with ptrace at exit; where
  # the machine does not allow that (the run is itself traced, or a sandbox
  # limits ptrace) every program would end in a sanitizer error. A small
  # program that leaks on purpose tells: if its leak is not reported, leak
  # checking is turned off for this run (the other checks stay on).
  bash tools/leak-check-probe.sh "$BUILD/leak-probe" || export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fi
# No optimisation and no debug info: the fastest build to test (the sanitizers'
# reports name functions through the frame pointers). The benchmarks are built,
# so that they keep compiling, but not run.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_UNITY_BUILD=ON \
  -DQOVA_SANITIZE="$SANITIZE" -DQOVA_BUILD_TESTS=ON -DQOVA_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
