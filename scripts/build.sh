#!/usr/bin/env bash
# Configures and builds into $BUILD (default build/); extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
cmake -S . -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build"
