#!/usr/bin/env bash
# The scheduler service under a desktop, done as a user would: the window is open while the
# service runs a task (one run, its row in the window's history, a desktop notification); the
# window is closed and the service runs the next task; the window opened again shows both rows.
# Screenshots of each step go to OUT (look at them); the checks that need no eyes end the
# script with "N passed, N failed".
#
#   bash tests/desktop/service_desktop.sh [BUILD [OUT]]     defaults: build, /tmp/zd-desktop
#
# Needs the desktop of ../shared/tools/with-desktop (xvfb openbox trayer dbus xdotool wmctrl
# imagemagick) and a notification server (dunst) to show the notifications; builds
# Zelvodumaris, zelvo-sync and zd-service-data in BUILD. HOME and the program folder are
# temporary; the program folder holds copies of the two programs, as an installation does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
out=${2:-/tmp/zd-desktop}
desktop=${ZD_WITH_DESKTOP:-$repo/../shared/tools/with-desktop}
[ -x "$desktop" ] || desktop=/work/shared/tools/with-desktop

if [ -z "${DISPLAY:-}" ]; then
  nice cmake --build "$build" -j2 --target Zelvodumaris zelvo-sync zd-service-data >/dev/null
  exec "$desktop" bash "$0" "$build" "$out"
fi

mkdir -p "$out"
work=$(mktemp -d /tmp/zd-desktop.XXXXXX)
export HOME=$work/home XDG_STATE_HOME=$work/home/.local/state XDG_CONFIG_HOME=$work/home/.config
prog=$work/prog
mkdir -p "$HOME" "$prog" "$work/src" "$work/dst"
cp "$build/shell/Zelvodumaris" "$build/cli/zelvo-sync" "$prog/"
journal=$XDG_STATE_HOME/ZelvoDumaris/history.jsonl
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  cp "$work"/*.log "$journal" "$out/" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

passed=0 failed=0
check() {  # check TEXT COMMAND...
  if "${@:2}"; then passed=$((passed + 1)); echo "ok: $1"; else failed=$((failed + 1)); echo "FAILED: $1"; fi
}
runs() { [ -e "$journal" ] && wc -l <"$journal" || echo 0; }
runs_at_least() { [ "$(runs)" -ge "$1" ]; }
wait_until() {  # wait_until SECONDS COMMAND... (the command is run anew each time)
  local end=$((SECONDS + $1))
  until "${@:2}"; do [ $SECONDS -lt $end ] || return 1; sleep 0.5; done
}
window() { xdotool search --onlyvisible --name '^Zelvo Dumaris$' 2>/dev/null | head -1; }
window_shown() { [ -n "$(window)" ]; }
shot() { sleep 1; import -window root "$out/$1.png"; echo "screenshot: $out/$1.png"; }
open_window() {
  (cd "$prog" && exec ./Zelvodumaris) >>"$work/window.log" 2>&1 &
  gui=$!
  pids+=("$gui")
  wait_until 30 window_shown
  sleep 2
  # The page of the tasks and the history: its tab, second from the left.
  xdotool mousemove --window "$(window)" 280 12 click 1
}
close_window() {
  wmctrl -i -c "$(window)"
  wait_until 20 bash -c "! kill -0 $gui 2>/dev/null" || true
}

if command -v dunst >/dev/null; then
  dunst >/dev/null 2>&1 &
  pids+=($!)
fi
dbus-monitor "interface='org.freedesktop.Notifications',member='Notify'" >"$work/notify.log" 2>&1 &
pids+=($!)

for i in 1 2 3; do echo "file $i" >"$work/src/f$i"; done
# The first one-off task while the window is open, the second after it is closed.
"$build/bench/zd-service-data" "$prog" "$work/src" "$work/dst" 40 100
(cd "$prog" && exec ./zelvo-sync --schedule) >"$work/service.log" 2>&1 &
service=$!
pids+=("$service")

open_window
shot 1-window-and-service
check "the first run, while the window is open" wait_until 60 runs_at_least 1
shot 2-first-run
sleep 3
check "one run of the first task" test "$(runs)" -eq 1
check "its desktop notification" grep -q 'string "Zelvo Dumaris"' "$work/notify.log"
close_window
check "the window closed" wait_until 5 bash -c "! kill -0 $gui 2>/dev/null"
echo "changed" >"$work/src/f1"
check "the second run, without the window" wait_until 90 runs_at_least 2
check "the second run copied the change" grep -q changed "$work/dst/src/f1"
open_window
shot 3-window-again
check "two runs in all" test "$(runs)" -eq 2
check "a notification for each run" test "$(grep -c 'member=Notify' "$work/notify.log")" -eq 2
close_window
kill -TERM "$service"
wait "$service" && rc=0 || rc=$?
check "the service stops cleanly on SIGTERM" test "$rc" -eq 0
sed 's/^/service: /' "$work/service.log"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
