#!/usr/bin/env bash
# Builds the fuzzers of tests/fuzz with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time.
#
#   bash tools/fuzz.sh                 every fuzzer, 60 seconds each
#   bash tools/fuzz.sh 300 json plist  the named ones, 300 seconds each
#
# Corpora grow in build/fuzz/corpus/<name> (seeded from tests/fuzz/seeds.txt
# and tests/fixtures/fuzz/<name>); inputs that fail land in
# build/fuzz/crashes/<name>/. Keep each such input under
# tests/fixtures/fuzz/<name>/ once its fault is mended: the ordinary test run
# replays that folder (qova_fuzz_inputs). Runs on past a failure and exits 1
# if any fuzzer failed. Installs clang first if missing (as root).
set -euo pipefail
export CXX=clang++ QOVA_DEPS_SANITIZERS=1
source "$(dirname "$0")/build-env.sh"

SECONDS_EACH=60
if [[ $# -gt 0 && "$1" =~ ^[0-9]+$ ]]; then
  SECONDS_EACH="$1"
  shift
fi
NAMES=("$@")
if [ ${#NAMES[@]} -eq 0 ]; then
  read -r -a NAMES < <(sed -n 's/^set(QOVA_FUZZ_NAMES \(.*\))$/\1/p' tests/fuzz/CMakeLists.txt)
fi

BUILD="${QOVA_FUZZ_BUILD_DIR:-$ROOT/build/fuzz}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE= \
  -DCMAKE_UNITY_BUILD=ON -DQOVA_FUZZ=ON -DQOVA_BUILD_TESTS=OFF -DQOVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target "${NAMES[@]/#/qova_fuzz_}"

# The seed folders of a harness, from tests/fuzz/seeds.txt.
seed_folders() {
  awk -v n="$1" '$1 == n { for (i = 2; i <= NF; i++) print $i }' tests/fuzz/seeds.txt
  echo "tests/fixtures/fuzz/$1"
}

failed=()
for name in "${NAMES[@]}"; do
  corpus="$BUILD/corpus/$name"
  crashes="$BUILD/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  seeds=()
  while read -r folder; do
    [ -d "$folder" ] && seeds+=("$folder")
  done < <(seed_folders "$name")
  if [ "$name" = plist ]; then
    # The JSON fixtures as property lists, in both forms.
    python3 - "$corpus" tests/fixtures <<'PY'
import json, pathlib, plistlib, sys
out = pathlib.Path(sys.argv[1])
def clean(v):
    if isinstance(v, dict):
        return {k: clean(x) for k, x in v.items() if x is not None}
    if isinstance(v, list):
        return [clean(x) for x in v if x is not None]
    return v
for path in sorted(pathlib.Path(sys.argv[2]).rglob("*.json")):
    try:
        tree = clean(json.loads(path.read_text()))
        for form, suffix in ((plistlib.FMT_XML, "xml"), (plistlib.FMT_BINARY, "bin")):
            (out / f"{path.stem}.{suffix}.plist").write_bytes(plistlib.dumps(tree, fmt=form))
    except (ValueError, TypeError, OverflowError):
        pass
PY
  fi
  echo "== $name: ${SECONDS_EACH}s"
  log="$BUILD/$name.log"
  # Forked workers let the run go on past a failure; every failing input is kept.
  # Their working folders (one per job, left behind by a job that failed)
  # go into a folder of this run, removed afterwards.
  work="$BUILD/work/$name"
  rm -rf "$work"
  mkdir -p "$work"
  if ! TMPDIR="$work" "$BUILD/tests/fuzz/qova_fuzz_$name" "$corpus" "${seeds[@]}" \
      -max_total_time="$SECONDS_EACH" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -timeout=10 -rss_limit_mb=3072 -max_len=262144 \
      -artifact_prefix="$crashes/" >"$log" 2>&1; then
    echo "   (the fuzzer stopped with an error; see $log)"
  fi
  grep -E "^#[0-9]+: cov|INFO: exiting|DONE" "$log" | tail -1 || true
  rm -rf "$work"
  found=$(find "$crashes" -type f | wc -l)
  if [ "$found" -gt 0 ]; then
    echo "   $found failing input(s) in $crashes"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzers with failing inputs: ${failed[*]}"
  exit 1
fi
echo "no fuzzer failed"
