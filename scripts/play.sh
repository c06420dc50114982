#!/usr/bin/env bash
# Sets up, builds, generates the sample data and starts the game on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cd build
exec ./dorn.exe "$@"
