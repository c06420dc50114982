#!/usr/bin/env bash
# The disc's autorun.exe under Xvfb, driven with xdotool as a player would:
# the start page, Install, refused folders (typed), a folder typed for the
# install, the copy with its progress, the finished page, a second autorun
# that ends at once, and Play, which starts the installed game. The pages
# are written to build/e2e-shots/xvfb-autorun-*.png; the tune played goes
# through SDL's disk driver and must not be silent.
set -u
build=$1
for tool in xvfb-run xdotool import identify; do
  command -v $tool >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/c" "$tmp/home" "$build/e2e-shots"
export DORN_LOCKDIR=$tmp DORN_REGISTRY=$tmp/registry DORN_DRIVES="C=$tmp/c" HOME=$tmp/home \
  XDG_DATA_HOME=$tmp/home/share XDG_CONFIG_HOME=$tmp/home/config XDG_DESKTOP_DIR=$tmp/home/Desktop \
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$tmp/tune.raw SHOTS=$build/e2e-shots TMPDIR_=$tmp
unset DORN_HEADLESS SDL_VIDEODRIVER
cd "$build/disc" || exit 1
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  fail() { echo "FAIL: $*"; cat "$TMPDIR_/out.txt"; exit 1; }
  installed() { grep -q InstallPath "$DORN_REGISTRY" 2>/dev/null; }
  ./autorun.exe >"$TMPDIR_/out.txt" 2>&1 & pid=$!
  w=""
  while [ -z "$w" ] && kill -0 $pid 2>/dev/null; do
    w=$(xdotool search --name "^Velmiria Dorn Autorun$" 2>/dev/null | head -1); sleep 0.1
  done
  [ -n "$w" ] || fail "no autorun window"
  eval $(xdotool getwindowgeometry --shell $w)
  at() { xdotool mousemove $((X + $1)) $((Y + $2)); sleep 0.2; }
  tap() { at $1 $2; xdotool click 1; sleep 0.4; }
  shot() { sleep 0.3; import -window root "$SHOTS/xvfb-autorun-$1.png"; }
  cleared() { for i in $(seq 1 20); do xdotool key BackSpace; done; }
  # The first frame shows once the window is mapped.
  shot start
  while [ "$(identify -format %k "$SHOTS/xvfb-autorun-start.png")" -lt 1000 ] && kill -0 $pid 2>/dev/null; do shot start; done
  tap 388 246                              # Install
  shot path
  cp "$SDL_DISKAUDIOFILE" "$TMPDIR_/tune.kept"    # the game started later writes there too
  for refused in "c:\\" "c:\\windows" "c:\\\\windows\\system"; do
    cleared; xdotool type --delay 15 "$refused"; tap 524 395   # Next
    installed && fail "installed into $refused"
    kill -0 $pid 2>/dev/null || fail "the autorun ended on $refused"
  done
  [ -z "$(ls "$TMPDIR_/c")" ] || fail "a refused folder was made: $(ls "$TMPDIR_/c")"
  cleared; xdotool type --delay 15 "c:\\games\\dorn"; shot typed
  tap 524 395                              # Next
  import -window root "$SHOTS/xvfb-autorun-copying.png"
  while ! installed && kill -0 $pid 2>/dev/null; do sleep 0.2; done
  installed || fail "the install did not finish"
  [ -x "$TMPDIR_/c/GAMES/DORN/dorn.exe" ] || fail "no game in the install folder"
  shot finished
  ./autorun.exe >"$TMPDIR_/second.txt" 2>&1; rc=$?
  [ $rc = 0 ] || fail "a second autorun ended with $rc"
  [ $(xdotool search --name "^Velmiria Dorn Autorun$" | wc -l) = 1 ] || fail "two autorun windows"
  tap 420 246                              # Play
  wait $pid; rc=$?
  [ $rc = 0 ] || fail "the autorun ended with $rc after Play"
  g=""
  for i in $(seq 1 600); do
    g=$(xdotool search --name "^Dorn Skating$" 2>/dev/null | head -1)
    [ -n "$g" ] && break; sleep 0.1
  done
  [ -n "$g" ] || fail "the installed game did not open its window"
  gpid=$(xdotool getwindowpid $g)
  kill -TERM $gpid; while kill -0 $gpid 2>/dev/null; do sleep 0.1; done
  echo "installed, game window \"Dorn Skating\" opened by Play (pid $gpid)"
' smoke || exit 1
for page in start path typed copying finished; do
  colours=$(identify -format %k "$build/e2e-shots/xvfb-autorun-$page.png")
  [ "$colours" -gt 1000 ] || { echo "FAIL: the $page page shows $colours colours"; exit 1; }
done
python3 - "$tmp/tune.kept" <<'PY' || exit 1
import array, sys
a = array.array("h", open(sys.argv[1], "rb").read()[: 44100 * 4 * 4])
peak = max((abs(v) for v in a), default=0)
print("tune peak", peak)
sys.exit(0 if peak > 1000 else 1)
PY
