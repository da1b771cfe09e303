#!/usr/bin/env bash
# Builds everything (libraries, tests, benchmarks) and runs every test.
# Installs missing Debian packages first (as root).
set -euo pipefail
source "$(dirname "$0")/build-env.sh"

BUILD="${QOVA_TEST_BUILD_DIR:-$ROOT/build/test$QOVA_COMPILER_SUFFIX}"
# No optimisation and no debug info: the fastest build to test.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_UNITY_BUILD=ON \
  -DQOVA_BUILD_TESTS=ON -DQOVA_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
