#!/usr/bin/env bash
# Builds the app, the demo service and the app's pictures (in batches of
# files, as the test build does; the benchmarks build with the tests) and
# starts the app against the local demo service.
# Installs missing Debian packages first (as root).
#
#   bash tools/run-app.sh [options for the app] [options for the demo service]
#   bash tools/run-app.sh --help      # the options of both programs
#
# The demo service runs on a free port of 127.0.0.1 while the app runs, and
# stops with it. With a display ($DISPLAY or $WAYLAND_DISPLAY) the app opens
# its window; without one it draws its main screens into build/tour
# (`--tour DIR` picks the folder, with or without a display).
#
# While a window app started here runs, a later run (with links or without,
# with a display or not) gives them to that app over its own service and
# starts no second service nor app; only --tour asks for a tour beside it. The
# service log of the last run before is kept as demo-service.log.old.
set -euo pipefail

usage() {
  cat <<'USAGE'
Usage: bash tools/run-app.sh [options] [LINK...]

Builds the app and the demo service, starts the service on a free port of
127.0.0.1 and the app against it. Options of the demo service are given to
the service, everything else to the app.

The app (program/qova):
  LINK                 open the app's link, e.g. qova://discovery; while the
                       window app runs, a later run hands its links to it
  --tour DIR           headless: draw each main screen (and each link's screen)
                       into DIR as PNG, then exit (the default without a display,
                       into build/tour)
  --first-frame        headless: exit once the main tab bar was painted
  --data-root=PATH     the app's data folder
  --resources=PATH     the app's resources folder
  QOVA_SCREEN=WxH[@S]  (environment) the window's screen size and scale

The demo service (qova-demo-service; its data stays in build/app/demo-data):
  --clock-minutes M    minutes between the steps of a paid order (default 30;
                       0: a step on every request)
  --reset              start the shop's data afresh
  --seed N             the seed the shop's data is made from (default 20261212;
                       used when the data is made: on the first start or with --reset)
These apply to a service this script starts; a run that hands its links to
an app already running keeps that app's service as it is.

Environment: QOVA_APP_BUILD_DIR (the build folder, default build/app),
QOVA_APP_BUILD_TYPE (default Release: -O1), CXX (clang++ or g++).
USAGE
}

# The demo service's own options are taken out; the rest go to the app.
ARGS=()
SERVICE_ARGS=()
while (($#)); do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    --reset) SERVICE_ARGS+=(--reset) ;;
    --clock-minutes | --seed)
      if (($# < 2)); then
        echo "$1 wants a value (see --help)." >&2
        exit 2
      fi
      SERVICE_ARGS+=("$1" "$2")
      shift ;;
    --clock-minutes=* | --seed=*) SERVICE_ARGS+=("$1") ;;
    *) ARGS+=("$1") ;;
  esac
  shift
done

source "$(dirname "$0")/build-env.sh"

BUILD="${QOVA_APP_BUILD_DIR:-$ROOT/build/app$QOVA_COMPILER_SUFFIX}"
# Optimised at -O1 without debug information, for a short first build on a
# fresh machine: debug information makes it almost twice as long, and -O2
# about a quarter longer, for an app that starts no faster. The benchmarks
# measure the -O2 build (RelWithDebInfo). QOVA_APP_BUILD_TYPE=RelWithDebInfo
# builds the app that way (-O2 with debug information, for a profiler).
BUILD_TYPE="${QOVA_APP_BUILD_TYPE:-Release}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
  -DCMAKE_UNITY_BUILD=ON -DQOVA_BUILD_TESTS=OFF -DQOVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD"

APP="$BUILD/program/qova"
if [ ! -x "$APP" ]; then
  echo "The program $APP was not built." >&2
  exit 1
fi

# The app's page in the store (the update alert, the about screen, the
# rating row): a store link the desktop has no handler for, so nothing
# leaves the machine.
export QOVA_APP_STORE_ID="${QOVA_APP_STORE_ID:-1012345678}"
export QOVA_APP_STORE_LINK="${QOVA_APP_STORE_LINK:-itms-apps://itunes.apple.com/app/id$QOVA_APP_STORE_ID}"

# The folder after --tour, when one is asked for.
TOUR=""
for ((i = 0; i < ${#ARGS[@]}; i++)); do
  case "${ARGS[$i]}" in
    --tour) TOUR="${ARGS[$((i + 1))]:-}" ;;
    --tour=*) TOUR="${ARGS[$i]#--tour=}" ;;
  esac
done

# The service of a window app started here: "URL PID" while both run.
RUNNING="$BUILD/demo-service.running"
RUNNING_URL=""
if [ -s "$RUNNING" ]; then
  read -r url pid <"$RUNNING" || true
  if [ -n "${pid:-}" ] && grep -qa qova-demo-service "/proc/$pid/cmdline" 2>/dev/null; then
    RUNNING_URL="$url"
  fi
fi
if [ -n "$RUNNING_URL" ] && [[ " ${SERVICE_ARGS[*]} " == *" --reset "* ]]; then
  echo "The app runs against a demo service on the same data ($RUNNING_URL): stop it before --reset." >&2
  exit 2
fi
# Before anything else (a tour for want of a display, a service of its own):
# the running window app takes the links, display or not.
if [ -n "$RUNNING_URL" ] && [ -z "$TOUR" ]; then
  # The app takes the links from a later start of the program on the same
  # data root (and the later start ends, needing no display); with another
  # data root it runs beside it, on the same service.
  echo "The app already runs against $RUNNING_URL: handing it over."
  if ((${#SERVICE_ARGS[@]})); then
    echo "Its demo service keeps running as it is (${SERVICE_ARGS[*]} not applied): stop the app first." >&2
  fi
  export QOVA_SERVICE_URL="$RUNNING_URL" QOVA_IMAGE_URL="$RUNNING_URL" QOVA_PUSH_URL="${RUNNING_URL}push"
  exec "$APP" "${ARGS[@]}"
fi

# Without a display, and no window app to hand over to: a tour into build/tour.
if [ -z "$TOUR" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  TOUR="$ROOT/build/tour"
  ARGS=(--tour "$TOUR" "${ARGS[@]}")
  echo "No display: the app draws its main screens into $TOUR."
fi

show_tour() {
  echo "The main screens are in $TOUR:"
  ls -1 "$TOUR"/*.png 2>/dev/null | sed 's/^/  /' || echo "  (no pictures were written)"
}

# A tour beside the window app runs on that app's service: one shop on its
# data folder (the service refuses a second one there). The tour needs a
# --data-root of its own: the window app holds its data root, and a tour
# there ends saying so.
if [ -n "$RUNNING_URL" ]; then
  echo "The app already runs against $RUNNING_URL: the tour uses that service."
  if ((${#SERVICE_ARGS[@]})); then
    echo "Its demo service keeps running as it is (${SERVICE_ARGS[*]} not applied): stop the app first." >&2
  fi
  export QOVA_SERVICE_URL="$RUNNING_URL" QOVA_IMAGE_URL="$RUNNING_URL" QOVA_PUSH_URL="${RUNNING_URL}push"
  status=0
  "$APP" "${ARGS[@]}" || status=$?
  show_tour
  exit "$status"
fi

# A service this script did not record (started by hand, or by a tour still
# running) holds the shop's data folder: say so before touching its log.
mkdir -p "$BUILD/demo-data"
if command -v flock >/dev/null && ! flock -n "$BUILD/demo-data" true; then
  echo "Another demo service runs on $BUILD/demo-data: stop it first (or wait for its tour to end)." >&2
  exit 2
fi

SERVICE_LOG="$BUILD/demo-service.log"
if [ -f "$SERVICE_LOG" ]; then
  mv -f "$SERVICE_LOG" "$SERVICE_LOG.old"
fi
# The shop's service keeps its address between runs, as a real service does:
# the app keeps addresses from its replies (list caches, the tag library),
# and those must still answer after a restart. The port of the last run is
# kept beside the shop's data; when it is taken, a free one is used.
PORT_FILE="$BUILD/demo-data/service-port"
PORT=0
if [ -s "$PORT_FILE" ]; then
  PORT=$(tr -cd '0-9' <"$PORT_FILE")
  [ -n "$PORT" ] || PORT=0
fi
start_service() {
  coproc DEMO_SERVICE {
    exec "$BUILD/tools/demo_service/qova-demo-service" --port "$1" \
      --replies "$ROOT/tests/fixtures/service" --replies "$ROOT/tools/demo_service/replies" \
      --data "$BUILD/demo-data" --log "$SERVICE_LOG" "${SERVICE_ARGS[@]}"
  }
  SERVICE_PID=$DEMO_SERVICE_PID
  # Its first line, however long making the shop's data takes (it ends at
  # the service's exit when it cannot start).
  FIRST_LINE=""
  read -r FIRST_LINE <&"${DEMO_SERVICE[0]}" || true
}
stop_service() {
  local status=$?
  if [ -s "$RUNNING" ] && [ "$(cut -d' ' -f2 "$RUNNING")" = "$SERVICE_PID" ]; then
    rm -f "$RUNNING"
  fi
  if kill -0 "$SERVICE_PID" 2>/dev/null; then
    kill "$SERVICE_PID" 2>/dev/null || true
    wait "$SERVICE_PID" 2>/dev/null || true
    echo "The demo service has stopped."
  fi
}
trap stop_service EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start_service "$PORT"
if [ "$PORT" != 0 ] && [[ ! "$FIRST_LINE" =~ ^listening ]]; then
  wait "$SERVICE_PID" 2>/dev/null || true
  start_service 0
fi
if [[ ! "$FIRST_LINE" =~ ^listening\ (http://127\.0\.0\.1:([0-9]+)/)$ ]]; then
  echo "The demo service did not start (its reason is above; its log: $SERVICE_LOG)." >&2
  exit 1
fi
export QOVA_SERVICE_URL="${BASH_REMATCH[1]}"
SERVICE_PORT="${BASH_REMATCH[2]}"
export QOVA_IMAGE_URL="$QOVA_SERVICE_URL"
export QOVA_PUSH_URL="${QOVA_SERVICE_URL}push"
echo "The demo service answers at $QOVA_SERVICE_URL (its log: $SERVICE_LOG)."
if [ -z "$TOUR" ]; then
  echo "$QOVA_SERVICE_URL $SERVICE_PID" >"$RUNNING"
fi
if [ -d "$BUILD/demo-data" ]; then
  echo "$SERVICE_PORT" >"$PORT_FILE"
fi

status=0
"$APP" "${ARGS[@]}" || status=$?
[ -z "$TOUR" ] || show_tour
exit "$status"
