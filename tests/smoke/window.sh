#!/usr/bin/env bash
# Starts dorn.exe under Xvfb as a user would, finds its window by its title
# (the product line of setup.txt), then ends it with SIGTERM: it must exit 0.
set -u
build=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xwininfo; do
  command -v $tool >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export DORN_LOCKDIR=$tmp DORN_REGISTRY=$tmp/registry
unset DORN_HEADLESS SDL_VIDEODRIVER
title=$(sed -n 2p "$build/data/config/setup.txt" | tr -d '\r')
cd "$build" || exit 1
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  title=$1
  source "$3"
  ./dorn.exe >"$2/out.txt" 2>&1 & pid=$!
  found=0
  waitwindow "$title" $pid && found=1
  kill -TERM $pid 2>/dev/null; wait $pid; rc=$?
  cat "$2/out.txt"
  [ $found = 1 ] || { echo "no window titled \"$title\""; exit 1; }
  [ $rc = 0 ] || { echo "dorn.exe ended with status $rc"; exit 1; }
  echo "window \"$title\" found; dorn.exe ended with status 0"
' smoke "$title" "$tmp" "$here/waitwindow.sh"
