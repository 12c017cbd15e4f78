#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tolmira need.
# Safe to run again: apt-get runs only when a package is missing.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config git
  # the fuzz preset: Clang and its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # libraries
  libfmt-dev unixodbc unixodbc-dev libsqliteodbc libsqlite3-dev odbc-postgresql sqlite3
  qt6-base-dev qt6-webengine-dev libsnmp-dev
  # the FTP server that run.sh starts for the MASTER repository (and the
  # tests' FTP peer)
  vsftpd
  # peers used by the tests
  postgresql snmpd snmp tftp-hpa curl iproute2 procps
  # account lookups a test gives its own users and groups (no privilege)
  libnss-wrapper
  # the peers of the benchmarks (bench/; they start their own servers in
  # network namespaces, so tftpd-hpa's service may stay disabled), and perf,
  # which counts the CPU of tftpd-hpa's processes in the storm benchmark
  dnsmasq-base tftpd-hpa atftp snmptrapd linux-perf
  # the PXE firmware the boot tests run in QEMU (dnsmasq-base, above, is
  # their DHCP server)
  qemu-system-x86 ipxe-qemu ovmf
  # the road test through the real console window: a virtual display, its
  # pointer and keyboard, the accessibility bus and its Python client, and
  # the screenshots (testing/console/road)
  xvfb xdotool dbus at-spi2-core python3-pyatspi imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
# Debian starts the packaged daemons on install; the tests start their own.
for svc in snmpd vsftpd postgresql tftpd-hpa; do
  "${sudo_cmd[@]}" service "$svc" stop >/dev/null 2>&1 || true
done
