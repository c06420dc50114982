#!/usr/bin/env bash
# Starts dorn.exe under Xvfb as a user would, finds its window by its title
# (the product line of setup.txt), looks that its frames reach the screen,
# then ends it with SIGTERM: it must exit 0. Once for each way to present
# (the window surface, and SDL's renderer on Mesa).
set -u
build=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xwininfo import convert; do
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
  for presenter in surface renderer; do
    DORN_PRESENTER=$presenter ./dorn.exe >"$2/out.txt" 2>&1 & pid=$!
    found=0
    waitwindow "$title" $pid && found=1
    # The home screen is bright: a screen still black means no frame arrived.
    bright=0
    for i in $(seq 1 50); do
      import -window root "$2/shot.png" 2>/dev/null &&
        bright=$(convert "$2/shot.png" -colorspace gray -format "%[fx:mean>0.2?1:0]" info:)
      [ "$bright" = 1 ] && break
      sleep 0.1
    done
    kill -TERM $pid 2>/dev/null; wait $pid; rc=$?
    cat "$2/out.txt"
    [ $found = 1 ] || { echo "$presenter: no window titled \"$title\""; exit 1; }
    [ "$bright" = 1 ] || { echo "$presenter: the window stayed dark"; exit 1; }
    [ $rc = 0 ] || { echo "$presenter: dorn.exe ended with status $rc"; exit 1; }
    echo "$presenter: window \"$title\" found and drawn; dorn.exe ended with status 0"
  done
' smoke "$title" "$tmp" "$here/waitwindow.sh"
