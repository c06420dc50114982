#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. Under CI warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
werror=OFF
[ "${CI:-}" = true ] && werror=ON
scripts/build.sh -DDORN_WERROR=$werror "$@"
ctest --test-dir "${BUILD:-build}" --output-on-failure -j "$(nproc)"
