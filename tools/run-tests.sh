#!/usr/bin/env bash
# Builds everything (libraries, tests, benchmarks) and runs every test.
# Installs missing Debian packages first (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

bash tools/deps.sh

# The compiler cache is shared between clones of the project (CI clones into
# another folder): paths are made relative to the source root.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

BUILD="${QOVA_TEST_BUILD_DIR:-$ROOT/build/test}"
# No optimisation and no debug info: the fastest build to test.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_UNITY_BUILD=ON \
  -DQOVA_BUILD_TESTS=ON -DQOVA_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
