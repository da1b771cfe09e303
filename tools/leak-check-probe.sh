#!/usr/bin/env bash
# Usage: leak-check-probe.sh DIR
# Exits 0 when LeakSanitizer works on this machine: a program built with the
# address sanitizer that leaks on purpose (with a second thread alive at exit, as
# in a Qt program) must end with the leak report. Otherwise prints why and
# exits 1. Uses $CXX (clang++ when unset, as in tools/build-env.sh).
set -uo pipefail
dir="$1"
mkdir -p "$dir"
cat >"$dir/probe.cpp" <<'CPP'
#include <chrono>
#include <cstdlib>
#include <thread>
void* volatile kept;
int main()
{
    // A thread still running at exit, as Qt programs have.
    std::thread([] { std::this_thread::sleep_for(std::chrono::hours(1)); }).detach();
    kept = std::malloc(24);
    kept = nullptr;
    return 0;
}
CPP
if ! "${CXX:-clang++}" -fsanitize=address -fno-omit-frame-pointer -pthread \
     "$dir/probe.cpp" -o "$dir/probe" 2>"$dir/build.log"; then
  echo "leak check: the probe does not build (see $dir/build.log); leak checking off" >&2
  exit 1
fi
out="$(ASAN_OPTIONS=detect_leaks=1 "$dir/probe" 2>&1)"
if grep -q "ERROR: LeakSanitizer: detected memory leaks" <<<"$out"; then
  exit 0
fi
echo "leak check: LeakSanitizer does not work on this machine; this run checks without it:" >&2
printf '%s\n' "$out" | head -5 | sed 's/^/  /' >&2
exit 1
