#!/usr/bin/env bash
# Builds the app (with the demo service and the benchmarks) and starts it
# against the local demo service.
# Installs missing Debian packages first (as root).
#
#   bash tools/run-app.sh [options for the app]
#
# The demo service runs on a free port of 127.0.0.1 while the app runs, and
# stops with it. With a display ($DISPLAY or $WAYLAND_DISPLAY) the app opens
# its window; without one it draws its main screens into build/tour
# (`--tour DIR` picks the folder, with or without a display).
set -euo pipefail
source "$(dirname "$0")/build-env.sh"

BUILD="${QOVA_APP_BUILD_DIR:-$ROOT/build/app}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQOVA_BUILD_TESTS=OFF -DQOVA_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD"

SERVICE_LOG="$BUILD/demo-service.log"
rm -f "$SERVICE_LOG"
coproc DEMO_SERVICE {
  exec "$BUILD/tools/demo_service/qova-demo-service" --port 0 \
    --replies "$ROOT/tests/fixtures/service" --replies "$ROOT/tools/demo_service/replies" \
    --data "$BUILD/demo-data" --log "$SERVICE_LOG"
}
SERVICE_PID=$DEMO_SERVICE_PID
stop_service() {
  if kill -0 "$SERVICE_PID" 2>/dev/null; then
    kill "$SERVICE_PID" 2>/dev/null || true
    wait "$SERVICE_PID" 2>/dev/null || true
    echo "The demo service has stopped."
  fi
}
trap stop_service EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

FIRST_LINE=""
read -r -t 30 FIRST_LINE <&"${DEMO_SERVICE[0]}" || true
if [[ ! "$FIRST_LINE" =~ ^listening\ (http://127\.0\.0\.1:[0-9]+/)$ ]]; then
  echo "The demo service did not start (see $SERVICE_LOG)." >&2
  exit 1
fi
export QOVA_SERVICE_URL="${BASH_REMATCH[1]}"
export QOVA_IMAGE_URL="$QOVA_SERVICE_URL"
export QOVA_PUSH_URL="${QOVA_SERVICE_URL}push"
echo "The demo service answers at $QOVA_SERVICE_URL (its log: $SERVICE_LOG)."

APP="$BUILD/program/qova"
if [ ! -x "$APP" ]; then
  stop_service
  echo "The program $APP was not built." >&2
  exit 1
fi

# Where the tour goes: the folder after --tour, or build/tour without a display.
ARGS=("$@")
TOUR=""
for ((i = 0; i < ${#ARGS[@]}; i++)); do
  case "${ARGS[$i]}" in
    --tour) TOUR="${ARGS[$((i + 1))]:-}" ;;
    --tour=*) TOUR="${ARGS[$i]#--tour=}" ;;
  esac
done
if [ -z "$TOUR" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  TOUR="$ROOT/build/tour"
  ARGS=(--tour "$TOUR" "${ARGS[@]}")
  echo "No display: the app draws its main screens into $TOUR."
fi

status=0
"$APP" "${ARGS[@]}" || status=$?
if [ -n "$TOUR" ]; then
  echo "The main screens are in $TOUR:"
  ls -1 "$TOUR"/*.png 2>/dev/null | sed 's/^/  /' || echo "  (no pictures were written)"
fi
exit "$status"
