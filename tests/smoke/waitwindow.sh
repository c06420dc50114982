# Sourced by the smoke tests: waitwindow TITLE PID waits up to 15 s for a
# window titled TITLE while process PID runs; 0 when it appeared.
waitwindow() {
  for i in $(seq 1 150); do
    if xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\""; then return 0; fi
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
