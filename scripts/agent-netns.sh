#!/usr/bin/env bash
# A terminal's agent beside the services on one machine. The services hold
# TCP port 44955 on every address of the machine (terminals coming back
# from a restart report there), and the agents answer on the same port, so
# an agent on the services' machine needs a network of its own: a network
# namespace joined to this machine by a bridge, where it has an address and
# port 44955 to itself. The services reach it at that address, and its
# discovery answers reach them at the bridge's address.
#
#   scripts/agent-netns.sh add NAME N [MAC]
#                                       namespace NAME with address PREFIX.N/24
#                                       (N from 2 to 254) on the bridge
#                                       tolmira-agents, whose address on this
#                                       machine is PREFIX.1; both made when
#                                       missing. MAC (12 hexadecimal digits,
#                                       the agent's --mac) is the hardware
#                                       address of the namespace's adapter,
#                                       as a terminal's card carries its MAC:
#                                       programs on the terminal read it there
#   scripts/agent-netns.sh del NAME     removes the namespace (the bridge
#                                       stays until the last one goes)
#
# PREFIX is TOLMIRA_AGENT_NET, by default 10.254.54. Needs root. Then, for
# example:
#
#   sudo scripts/agent-netns.sh add term8 8 0010A412ABC8
#   sudo mkdir -p /srv/term8
#   sudo ip netns exec term8 build/bin/tolmira-agent --port 44955 \
#        --mac 0010A412ABC8 --vendor 17 --os XP --version 3 \
#        --root /srv/term8 --allow-server 10.254.54.1 --name TERM8
#
# and a subnet 10.254.54.255 (mask 255.255.255.0) in the console, so that
# discovery looks there.
set -euo pipefail
prefix=${TOLMIRA_AGENT_NET:-10.254.54}
bridge=tolmira-agents

usage() {
  sed -n '/^#   scripts\/agent-netns.sh add/,/last one goes)/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

[ $# -ge 2 ] || usage
[ "$(id -u)" -eq 0 ] || { echo "agent-netns.sh: needs root (network namespaces)" >&2; exit 1; }
action=$1 name=$2
[[ "$name" =~ ^[a-z0-9-]{1,10}$ ]] || { echo "agent-netns.sh: NAME is 1 to 10 of a-z, 0-9 and -" >&2; exit 2; }
# The two ends of the namespace's link; interface names hold 15 characters.
outside="ta-$name"
inside="eth0"

case "$action" in
  add)
    [ $# -eq 3 ] || [ $# -eq 4 ] || usage
    [[ "$3" =~ ^[0-9]+$ ]] && [ "$3" -ge 2 ] && [ "$3" -le 254 ] || usage
    mac=""
    if [ $# -eq 4 ]; then
      [[ "$4" =~ ^[0-9A-Fa-f]{12}$ ]] || { echo "agent-netns.sh: MAC is 12 hexadecimal digits" >&2; exit 2; }
      (((0x${4:0:2} & 1) == 0)) || { echo "agent-netns.sh: $4 is a group address, which no card carries" >&2; exit 2; }
      mac=$(sed 's/../&:/g; s/:$//' <<<"$4")
    fi
    if ! ip link show "$bridge" >/dev/null 2>&1; then
      ip link add "$bridge" type bridge
      ip address add "$prefix.1/24" dev "$bridge"
      ip link set "$bridge" up
    fi
    ip netns add "$name"
    ip link add "$outside" type veth peer name "$inside" netns "$name"
    if [ -n "$mac" ]; then ip -n "$name" link set "$inside" address "$mac"; fi
    ip link set "$outside" master "$bridge" up
    ip -n "$name" address add "$prefix.$3/24" dev "$inside"
    ip -n "$name" link set "$inside" up
    ip -n "$name" link set lo up
    echo "network namespace $name: $prefix.$3, the services at $prefix.1"
    ;;
  del)
    ip netns delete "$name" 2>/dev/null || true
    ip link delete "$outside" 2>/dev/null || true
    if ! ip -o link show master "$bridge" 2>/dev/null | grep -q .; then
      ip link delete "$bridge" 2>/dev/null || true
    fi
    ;;
  *) usage ;;
esac
