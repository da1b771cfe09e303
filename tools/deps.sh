#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those
# that are missing. Prints exactly what it installs. Safe to run repeatedly.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6network6 libqt6sql6-sqlite qt6-multimedia-dev
  qt6-positioning-dev libqt6positioning6-plugins
  fonts-material-design-icons-iconfont fonts-noto-color-emoji
  libplist-dev libjemalloc-dev
  qt6-httpserver-dev qt6-websockets-dev libssl-dev
  qt6-webengine-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-noto-cjk fonts-urw-base35 libfontconfig-dev
  dbus-daemon
)
# "--clang": clang 14 (the app's build, and CXX=clang++ for the others);
# with "--sanitizers" as well, its sanitizer and libFuzzer runtimes (the tests
# and the fuzzers built with clang).
CLANG=0
SANITIZERS=0
for arg in "$@"; do
  case "$arg" in
    --clang) CLANG=1 ;;
    --sanitizers) SANITIZERS=1 ;;
    *) echo "deps: unknown option $arg" >&2; exit 2 ;;
  esac
done
if [ "$CLANG" = 1 ]; then
  PACKAGES+=(clang-14)
  [ "$SANITIZERS" = 0 ] || PACKAGES+=(libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all build packages present"
  exit 0
fi

echo "deps: installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "deps: not root; run as root or install them yourself:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "deps: installed: ${missing[*]}"
