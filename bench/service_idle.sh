#!/usr/bin/env bash
# The scheduler service (zelvo-sync --schedule) while it waits: its memory before and after a
# run, and what it does while idle (CPU time and wake-ups over a stretch of waiting; a service
# that polled would wake up and use CPU here). A run goes on in a child process of the service,
# which has ended when "after a run" is measured: the figures are the waiting service's.
#
#   bash bench/service_idle.sh [SECONDS]      default 60 seconds of waiting
#
# Built (Release) into build-bench; HOME, the runtime folder and the tasks' folders are
# temporary. The data file holds a daily task five hours ahead and a one-off task that runs
# three seconds after the start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$repo/build-bench
wait_s=${1:-60}
work=$(mktemp -d /tmp/zd-service.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZD_GUI=OFF -DZD_TESTS=OFF >/dev/null
nice cmake --build "$build" -j2 --target zelvo-sync zd-service-data >/dev/null

mkdir -p "$work/src" "$work/dst" "$work/cfg" "$work/home" "$work/run"
chmod 700 "$work/run"
for i in $(seq 1 100); do echo "$i" >"$work/src/f$i"; done
"$build/bench/zd-service-data" "$work/cfg" "$work/src" "$work/dst" 3

memory() {
  local s=/proc/$pid/status
  printf '%-22s VmRSS %6s kB (anonymous %5s kB), Pss %6s kB, threads %s\n' "$1" \
    "$(awk '/^VmRSS/{print $2}' "$s")" "$(awk '/^RssAnon/{print $2}' "$s")" \
    "$(awk '/^Pss:/{print $2}' "/proc/$pid/smaps_rollup")" "$(awk '/^Threads/{print $2}' "$s")"
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/{print $2}' "/proc/$pid/status"; }

HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_STATE_HOME=$work/state \
  DBUS_SESSION_BUS_ADDRESS=unix:path=$work/run/no-bus \
  "$build/cli/zelvo-sync" --schedule --data "$work/cfg/Posl.ofs" >"$work/log" 2>&1 &
pid=$!
sleep 2
memory "idle, before a run:"
sleep 5
[ -e "$work/dst/src/f100" ] || { echo "the one-off task did not run" >&2; cat "$work/log" >&2; exit 1; }
memory "idle, after a run:"
ticks=$(cpu_ticks)
wakes=$(wakeups)
sleep "$wait_s"
echo "waiting ${wait_s} s: $(($(cpu_ticks) - ticks)) clock ticks of CPU, $(($(wakeups) - wakes)) wake-ups"
