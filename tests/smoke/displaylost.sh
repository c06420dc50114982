#!/usr/bin/env bash
# Starts dorn.exe on an X server of its own, waits for its window, then ends
# the server: the game must notice the lost display and end with status 0.
# Once for each way to present (the window surface, and SDL's renderer on
# Mesa, whose OpenGL does not survive the loss).
set -u
build=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xwininfo; do
  command -v $tool >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
tmp=$(mktemp -d)
xpid=
trap '[ -n "$xpid" ] && kill $xpid 2>/dev/null; rm -rf "$tmp"' EXIT
export DORN_LOCKDIR=$tmp DORN_REGISTRY=$tmp/registry
unset DORN_HEADLESS SDL_VIDEODRIVER
title=$(sed -n 2p "$build/data/config/setup.txt" | tr -d '\r')
source "$here/waitwindow.sh"
cd "$build" || exit 1
for presenter in surface renderer; do
  rm -f "$tmp/displayfd"
  exec 3>"$tmp/displayfd"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$tmp/xvfb.txt" 2>&1 & xpid=$!
  exec 3>&-
  for i in $(seq 1 100); do [ -s "$tmp/displayfd" ] && break; sleep 0.1; done
  [ -s "$tmp/displayfd" ] || { cat "$tmp/xvfb.txt"; echo "Xvfb did not start"; exit 1; }
  export DISPLAY=:$(head -n1 "$tmp/displayfd")
  DORN_PRESENTER=$presenter ./dorn.exe >"$tmp/out.txt" 2>&1 & pid=$!
  found=0
  waitwindow "$title" $pid && found=1
  sleep 1  # a few frames drawn
  kill $xpid; wait $xpid 2>/dev/null; xpid=
  wait $pid; rc=$?
  cat "$tmp/out.txt"
  [ $found = 1 ] || { echo "$presenter: no window titled \"$title\""; exit 1; }
  [ $rc = 0 ] || { echo "$presenter: dorn.exe ended with status $rc after its display was lost"; exit 1; }
  echo "$presenter: display lost; dorn.exe ended with status 0"
done
