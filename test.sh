#!/usr/bin/env bash
# Builds everything and runs every test, with a private Firebird server for the multi-user tests.
set -euo pipefail
cd "$(dirname "$0")"
started=$SECONDS
work=

finish() {
  local rc=$?
  if [[ -n "$work" ]]; then
    scripts/fbserver.sh stop "$work/fb" || true
    rm -rf "$work"
  fi
  echo "test.sh: $((SECONDS - started)) s, exit status $rc"
  exit "$rc"
}
trap finish EXIT

round() { echo "test.sh: $1 ($((SECONDS - started)) s so far)"; }

scripts/install-deps.sh
round "dependencies installed"
cmake -S . -B build -G Ninja
ninja -C build -j2
round "built"

# Test databases are written with synchronous page writes; a memory file system keeps that fast.
base=${TMPDIR:-/tmp}
if [[ -d /dev/shm && -w /dev/shm ]]; then base=/dev/shm; fi
work=$(mktemp -d "$base/kvtest.XXXXXX")

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=3057
while ! port_free "$port"; do
  port=$((port + 1))
  ((port < 3157)) || { echo "test.sh: no free port for the test server" >&2; exit 1; }
done
scripts/fbserver.sh start "$work/fb" "$port"

# The tests log in to the private server as its SYSDBA, whose password it made at its start.
export ISC_USER=SYSDBA
ISC_PASSWORD=$(<"$work/fb/sysdba.password")
export ISC_PASSWORD
export KV_TEST_FB_SERVER="127.0.0.1/$port"
export KV_TEST_FB_DIR="$work/fb/data"
mkdir -p "$work/tmp"
export TMPDIR="$work/tmp"

ctest --test-dir build --output-on-failure --no-tests=error -j2
round "tests done; the packages"
scripts/package.sh --check build
round "packages checked"

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer (KV_SANITIZERS=0 skips
# them). A report from either ends its test with a failure. Leak reports are off: the database
# client keeps its plug-ins loaded until the process ends.
if [[ "${KV_SANITIZERS:-1}" != 0 ]]; then
  round "the sanitizer build"
  cmake -S . -B build-asan -G Ninja -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF >/dev/null
  ninja -C build-asan -j2
  round "the sanitizer build built"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure --no-tests=error -j2 --timeout 600
fi
