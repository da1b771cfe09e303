#!/usr/bin/env bash
# Builds the app and starts it. Installs missing Debian packages first (as root).
set -euo pipefail
source "$(dirname "$0")/build-env.sh"

BUILD="${QOVA_APP_BUILD_DIR:-$ROOT/build/app}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQOVA_BUILD_TESTS=ON -DQOVA_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD"

if [ -x "$BUILD/app/qova" ]; then
  exec "$BUILD/app/qova" "$@"
fi
echo "Everything is built (libraries, tests, benchmarks), but there is no app to start yet:"
echo "the app shell has not been written."
