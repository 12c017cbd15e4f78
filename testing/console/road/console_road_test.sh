#!/usr/bin/env bash
# The administrator's main road through the real console window, as a
# person walks it: a fresh root prepared by run.sh's set-up
# (scripts/lib/root_setup.sh), the services running, two real terminal
# agents in network namespaces of their own (scripts/agent-netns.sh), and
# tolmira-console as a separate program on a virtual display (Xvfb). The
# window is driven through its accessibility interface (AT-SPI) with
# pointer and keyboard events by console_road.py, one function per step.
#
# Everything runs in a network namespace of the test's own, so the
# machine's network and ports stay as they are; the console sees the group
# tolmira-admins (which stands for "Domain Admins") holding its user through
# a group file bind-mounted in a mount namespace of its own, so the
# machine's accounts stay as they are too. Screenshots of the key steps and
# every program's output stay in WORK.
#
#   console_road_test.sh BUILD_DIR WORK
#
# Exits with 77 (skipped), saying why, without root, Xvfb, xdotool or AT-SPI.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: console_road_test.sh BUILD_DIR WORK" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
build_dir=$(cd "$1" && pwd)
work=$2
bin="$build_dir/bin"

skip() {
  echo "console_road_test: skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root (network and mount namespaces)"
for program in Xvfb xdotool dbus-daemon dbus-send unshare sqlite3 import; do
  command -v "$program" >/dev/null || skip "no $program (scripts/install-deps.sh installs it)"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "no AT-SPI bus (at-spi2-core)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "no pyatspi for /usr/bin/python3 (python3-pyatspi)"

# The test's own network: run again in a fresh network namespace.
if [ -z "${TOLMIRA_ROAD_NETNS:-}" ]; then
  export TOLMIRA_ROAD_NETNS=1
  exec unshare --net -- bash "$0" "$@"
fi
ip link set lo up

rm -rf "$work"
mkdir -p "$work/screens"
work=$(cd "$work" && pwd)
pids=()
namespaces=()
cleanup() {
  local status=$?
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -TERM "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  # A failed road is read from the test's own output: what the console, the
  # X server and the session bus (with the accessibility bus it started)
  # said.
  if [ "$status" -ne 0 ]; then
    for log in console xvfb dbus; do
      [ -f "$work/$log.log" ] || continue
      echo "--- $log.log" >&2
      cat "$work/$log.log" >&2
    done
  fi
  for name in "${namespaces[@]}"; do bash "$repo/scripts/agent-netns.sh" del "$name" || true; done
  exit "$status"
}
trap cleanup EXIT

# The programs are the sanitized build's; their leaks are not this test's
# subject, and Qt's xcb plugin needs strndup as the C library has it.
export ASAN_OPTIONS=detect_leaks=0:intercept_strndup=0
export UBSAN_OPTIONS=print_stacktrace=1

# --- a fresh root, as run.sh --setup-only prepares it --------------------------
# shellcheck source=scripts/lib/root_setup.sh
source "$repo/scripts/lib/root_setup.sh"
tolmira_root_setup "$work/root" "$build_dir" false false >"$work/setup.log" 2>&1 ||
  { cat "$work/setup.log" >&2; exit 1; }

# --- the packages the administrator registers, one after the other in the
# category Road: each writes its name under its own key of an INI file on
# each terminal's disk -----------------------------------------------------------
write_package() {  # NAME KEY
  mkdir -p "$work/packages/$1"
  echo "the road's package $1" >"$work/packages/$1/readme.txt"
  printf '%s\r\n' '[Version]' "Number=$1" "Description=Road package $1" 'Category=Road' 'OS=NT' '' '[Script]' \
    "SP \"c:\\road.ini\" \"Road\" \"$2\" \"$1\"" >"$work/packages/$1.tsp"
}
write_package ROAD1 Package
write_package ROAD2 Second

# --- two terminals, each in a network namespace on the bridge -----------------
export TOLMIRA_AGENT_NET=10.254.54
terminals=(TERM1 TERM2)
macs=(0010A4540001 0010A4540002)
for i in 0 1; do
  name="r$$-$((i + 1))"
  bash "$repo/scripts/agent-netns.sh" add "$name" "$((i + 11))" >/dev/null
  namespaces+=("$name")
  mkdir -p "$work/${terminals[i]}"
  ip netns exec "$name" "$bin/tolmira-agent" --port 44955 --mac "${macs[i]}" --vendor 17 --os XP --version 3 \
    --root "$work/${terminals[i]}" --allow-server "$TOLMIRA_AGENT_NET.1" --name "${terminals[i]}" \
    >"$work/${terminals[i]}.log" 2>&1 &
  pids+=($!)
done

# --- the services, as run.sh runs them ---------------------------------------
QT_QPA_PLATFORM=offscreen "$bin/tolmira_services" >"$work/services.log" 2>&1 &
pids+=($!)

# --- a display and a session bus with its accessibility bus -------------------
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# The X server does not reset when its last client leaves: the short-lived
# clients around the console's start (the accessibility bus launcher, the
# registry daemon, the road's Python) would otherwise reset it, closing the
# console's connection while the console sets it up.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
# The accessibility bus starts before the console, which then finds it.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null

# --- the console, its user among the administrators ---------------------------
cp /etc/group "$work/group"
echo "tolmira-admins:x:64954:$(id -un)" >>"$work/group"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
  unshare --mount --propagation private -- \
  sh -c 'mount --bind "$1" /etc/group && shift && exec "$@"' console "$work/group" "$bin/tolmira-console" \
  >"$work/console.log" 2>&1 &
pids+=($!)

# --- the road -----------------------------------------------------------------
/usr/bin/python3 -u "$here/console_road.py" --work "$work" --root "$TOLMIRA_ROOT" --package "$work/packages/ROAD1.tsp" \
  --second-package "$work/packages/ROAD2.tsp" --subnet "$TOLMIRA_AGENT_NET" --terminals "${terminals[@]}"
