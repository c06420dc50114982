#!/usr/bin/env bash
# Runs config.exe under Xvfb in an install folder whose name has a blank, as
# a player would: Advanced Settings, two switches (a quick tap and a held
# press), back, the eighth extended resolution from the list by keyboard,
# Save And Play. config2.txt must hold the choices and the game (a stand-in
# that notes where it started) must have started from the install folder.
# A second run leaves by Quit Without Saving and changes nothing.
set -u
build=$1
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
install="$tmp/Dorn Skating"
mkdir -p "$install/data/config"
cp "$build/disc/config.exe" "$build/disc/config.txt" "$install/"
printf '#!/bin/sh\npwd > started.txt\n' > "$install/dorn.exe"
chmod +x "$install/dorn.exe"
# The install's key as the installer leaves it, in the registry store's own
# form (blanks written as %20).
key='HKEY_LOCAL_MACHINE\SOFTWARE\Zeb%20Games\Dorn%20Skating\Version1'
printf 'dorn-registry 1\nkey :%s\nsz :InstallPath :%s\n' "$key" "${install// /%20}" > "$tmp/registry"
export DORN_LOCKDIR=$tmp DORN_REGISTRY=$tmp/registry DORN_GL=0
unset DORN_HEADLESS SDL_VIDEODRIVER
cd "$install" || exit 1
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  out=$1
  # The newest visible window of the program, waited for.
  window() {
    for i in $(seq 1 100); do
      w=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | tail -1)
      [ -n "$w" ] && [ "$w" != "$last" ] && { last=$w; return 0; }
      sleep 0.1
    done
    echo "no new window of config.exe"; return 1
  }
  # Moves to the centre of a control given in dialog units.
  at() {
    eval $(xdotool getwindowgeometry --shell $last)
    xdotool mousemove $((X + ($1 + $3 / 2) * 3 / 2)) $((Y + ($2 + $4 / 2) * 13 / 8))
    sleep 0.2
  }
  tap() { at "$@"; xdotool click 1; sleep 0.3; }
  hold() { at "$@"; xdotool mousedown 1; sleep 0.4; xdotool mouseup 1; sleep 0.3; }

  last=
  ./config.exe >"$out" 2>&1 & pid=$!
  window || exit 1
  tap 95 169 88 18                  # Advanced Settings
  window || exit 1
  tap 46 98 66 11                   # Sound On
  hold 11 74 100 11                 # Allow Extended Resolutions
  hold 100 177 66 11                # Shadows On
  tap 198 167 73 26                 # Back To Main
  last=$(xdotool search --onlyvisible --pid $pid | head -1)
  tap 83 126 106 12                 # the resolution list: 640x480 is current
  for k in Down Down Down Return; do xdotool key $k; sleep 0.2; done
  tap 191 169 76 18                 # Save And Play
  wait $pid || { echo "config.exe ended with status $?"; exit 1; }
  # The game it started goes on alone.
  for i in $(seq 1 100); do [ -s started.txt ] && break; sleep 0.1; done
  mv started.txt started1.txt 2>/dev/null

  last=
  cp data/config/config2.txt saved.txt
  ./config.exe >>"$out" 2>&1 & pid=$!
  window || exit 1
  tap 6 170 80 18                   # Quit Without Saving
  wait $pid || { echo "config.exe ended with status $? after Quit Without Saving"; exit 1; }
' smoke "$tmp/out.txt"
rc=$?
cat "$tmp/out.txt"
[ $rc = 0 ] || exit 1
want='usegdi 0
domusic 1
dosound 0
enabledebprint 0
disabletrans 0
usesysmembuffer 1
1bitalpha 1
doshadows 0
xres 1152
yres 864
selected 0'
got=$(cat data/config/config2.txt 2>/dev/null)
[ "$got" = "$want" ] || { echo "config2.txt holds:"; echo "$got"; exit 1; }
[ "$(cat started1.txt 2>/dev/null)" = "$install" ] || { echo "the game did not start from $install"; exit 1; }
cmp -s saved.txt data/config/config2.txt || { echo "Quit Without Saving changed config2.txt"; exit 1; }
[ ! -e started.txt ] || { echo "Quit Without Saving started the game"; exit 1; }
echo "config.exe: the choices saved, the game started from \"$install\", Quit Without Saving wrote nothing"
