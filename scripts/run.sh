#!/usr/bin/env bash
# Sets Tolmira up to run from this checkout and runs its server side:
# installs the Debian packages it needs, builds what changed (the release
# preset, into build-release/), prepares the platform root ($TOLMIRA_ROOT, by
# default var/ in the checkout) with a fresh SQLite database when it has none,
# registers the database server, writes the settings an installer would write
# (only those still missing), and then runs the service host (and, with
# --mgt, Hovlet) until Ctrl-C or SIGTERM, printing the services' log lines;
# or, with --console, registers the console's snap-in and opens the console
# instead.
#
#   scripts/run.sh [--pxe] [--mgt] [--console] [--setup-only]
#
#   --pxe         also run the PXE proxy (UDP 67 and 4011) and the TFTP server
#                 (UDP 69); they answer real boot requests on this machine's
#                 network and need root. Without it they are switched off.
#   --mgt         let client communications use the SNMP management library
#                 (UseMGT 1) and run its service Hovlet beside the services;
#                 without it UseMGT is written as 0 when missing.
#   --console     register the Tolmira snap-in in the root and open the
#                 management console tolmira-console on it (needs a display)
#                 instead of running the services.
#   --setup-only  prepare everything, run nothing.
#
# A second run reuses the root, its database and its settings.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

# Prints the usage above; exits with status $1.
usage() {
  sed -n '/^#   scripts\/run.sh/,/--setup-only  /p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit "$1"
}

pxe=false
mgt=false
console=false
setup_only=false
for arg in "$@"; do
  case "$arg" in
    --pxe) pxe=true ;;
    --mgt) mgt=true ;;
    --console) console=true ;;
    --setup-only) setup_only=true ;;
    -h | --help) usage 0 ;;
    *) echo "run.sh: unknown option $arg" >&2; usage 2 ;;
  esac
done
if $pxe && ! $setup_only && [ "$(id -u)" -ne 0 ]; then
  echo "run.sh: --pxe needs root (the PXE proxy and TFTP listen on UDP 67, 69 and 4011)" >&2
  exit 1
fi

bash scripts/install-deps.sh
# The release preset (optimised, no sanitizers) has a build folder of its
# own, so that running and testing do not rebuild each other.
bash scripts/build.sh release
# shellcheck source=scripts/lib/build_dir.sh
source scripts/lib/build_dir.sh
build_dir=$(cd "$(tolmira_build_dir release)" && pwd)
bin="$build_dir/bin"

root=${TOLMIRA_ROOT:-$repo/var}
mkdir -p "$root/data"
root=$(cd "$root" && pwd)
export TOLMIRA_ROOT=$root
# The service's systemd unit, written when it is installed, stays in the root:
# a checkout run never touches the machine's own units.
export TOLMIRA_SYSTEMD_UNIT_DIR=${TOLMIRA_SYSTEMD_UNIT_DIR:-$root/systemd}
database="$root/data/tolmira.db"
if [ ! -e "$database" ]; then
  bash scripts/create-db.sh sqlite "$database"
fi

# The database server is installed in the root's system directory, where its
# registration says it lives, and registered in the root's registry.
server="$root/system/libGorvantrel.so"
install -D -m 0755 "$build_dir/lib/libGorvantrel.so" "$server"
"$bin/regsvr" "$server" >/dev/null

# The console's snap-in, likewise; it registers itself below MMC's keys,
# which an installed console would have made.
snapin="$root/system/libQuillane.so"
install -D -m 0755 "$build_dir/lib/libQuillane.so" "$snapin"
"$bin/reg" add 'HKLM\Software\Microsoft\MMC\SnapIns' >/dev/null
"$bin/reg" add 'HKLM\Software\Microsoft\MMC\NodeTypes' >/dev/null
"$bin/regsvr" "$snapin" >/dev/null
# The user browser library the console loads from the system directory.
install -D -m 0755 "$build_dir/lib/libnetui2.so" "$root/system/libnetui2.so"

# --- The settings an installer writes -------------------------------------
settings='HKLM\SOFTWARE\Tolmira'
base="$root/base"
master_share="$root/shares/MASTER"
# Every folder the services use on the MASTER share: the TFTP root, the
# importer's drop folder, and the PXE batch files and attempt counters.
mkdir -p "$base" "$master_share/tftp root" "$master_share/import" "$master_share/pxe" "$master_share/pxelogs"

# Writes a registry value only when it is missing.
add_once() {
  local key=$1 name=$2 type=$3 data=$4
  "$bin/reg" query "$key" /v "$name" >/dev/null 2>&1 ||
    "$bin/reg" add "$key" /v "$name" /t "$type" /d "$data" >/dev/null
}
# Writes a registry value whatever it held.
add_always() {
  "$bin/reg" add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null
}
# Writes a file only when it is missing.
write_once() {
  local file=$1
  [ -e "$file" ] || cat >"$file"
}

add_once "$settings" BaseDir REG_SZ "$base"
add_once "$settings\\Client Communications" enabled REG_SZ TRUE
if $mgt; then add_always "$settings" UseMGT REG_DWORD 1; else add_once "$settings" UseMGT REG_DWORD 0; fi
# The PXE proxy and the TFTP server follow the command line on every run.
boot=$($pxe && echo TRUE || echo FALSE)
add_always "$settings\\DHCP proxy" enabled REG_SZ "$boot"
add_always "$settings\\TFTP server" enabled REG_SZ "$boot"
add_once "$settings\\Quarnelle" "Import Configuration" REG_SZ "$base/import.ini"

# The database the services use.
write_once "$base/db.ini" <<EOF
[Database]
type=SQLITE
path=$database
EOF
# The PXE proxy reads db.ini beside the program: the root's program folder
# stands for the installed program's, so that each root keeps its own (the
# link an earlier run made in the build folder goes).
mkdir -p "$root/program"
ln -sfn "$base/db.ini" "$root/program/db.ini"
if [ -L "$bin/db.ini" ]; then rm -f "$bin/db.ini"; fi
write_once "$base/import.ini" <<EOF
[setup]
Type=sqlite
Path=$database
EOF
# The master repository is this machine's share MASTER. Its path goes into
# the database at once (the host takes the TFTP root from it when it starts);
# its account comes with swrep.ini, which client communications takes into
# the database at start-up and then deletes, so it is offered only while the
# database has no account for the repository.
host_name=$(hostname)
[[ "$host_name" =~ ^[A-Za-z0-9.-]+$ ]] || { echo "run.sh: unusable host name $host_name" >&2; exit 1; }
master_unc="\\\\$host_name\\MASTER\\"
sqlite3 "$database" ".parameter set :path '$master_unc'" \
  "UPDATE SWREPS SET SWREPPATH = :path WHERE SWREPNAME = 'MASTER' AND COALESCE(SWREPPATH, '') = ''"
master_account=$(sqlite3 "$database" "SELECT COALESCE(SWREPUSR, '') FROM SWREPS WHERE SWREPNAME = 'MASTER'")
if [ -z "$master_account" ]; then
  write_once "$base/swrep.ini" <<EOF
[SWREP]
path=$master_unc
DOMAIN=$host_name
USERNAME=$(id -un)
EOF
fi

# The service host installs itself on its first start; -s keeps the result
# off the screen.
service_record='HKLM\SYSTEM\CurrentControlSet\Services\Tolmira'
if ! "$bin/reg" query "$service_record" >/dev/null 2>&1; then
  "$bin/tolmira_services" -s
  "$bin/reg" query "$service_record" >/dev/null 2>&1 || {
    echo "run.sh: the service host could not install its service record in $root" >&2
    exit 1
  }
fi

cat <<EOF

Tolmira is set up.
  programs:       $bin
  platform root:  $root   (export TOLMIRA_ROOT=$root)
  database:       $database
  db server:      $server (registered)
  snap-in:        $snapin (registered)
  base folder:    $base   (db.ini, import.ini)
  master share:   $master_share
  boot services:  $($pxe && echo "PXE proxy and TFTP on" || echo "off (run with --pxe to switch them on)")
  (look inside with: sqlite3 $database)
EOF
$setup_only && exit 0

if $console; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: --console needs a display (DISPLAY or WAYLAND_DISPLAY); try xvfb-run for a virtual one" >&2
    exit 1
  fi
  # Qt keeps its runtime files in XDG_RUNTIME_DIR; a session without one
  # (root, or a login that made none) gets a private folder in the root.
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$root/run/xdg-$(id -u)"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 0700 "$XDG_RUNTIME_DIR"
  fi
  echo "Opening the management console; closing its window ends it."
  exec "$bin/tolmira-console"
fi

# Without a display the host's window is drawn offscreen.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi
# The service host runs the services; with --mgt, Hovlet runs beside it for
# the SNMP terminals. Both run in the background of this script, which stops
# both (SIGTERM, then waits) when either ends, on Ctrl-C and on SIGTERM.
children=()
stop_children() {
  [ ${#children[@]} -gt 0 ] || return 0
  kill -TERM "${children[@]}" 2>/dev/null || true
  wait "${children[@]}" 2>/dev/null || true
}
trap stop_children EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if $mgt; then
  # Traps come to UDP 162, which needs root; a run without it listens on a
  # port of its own.
  if [ "$(id -u)" -ne 0 ]; then
    export TOLMIRA_SNMP_TRAP_PORT=${TOLMIRA_SNMP_TRAP_PORT:-10162}
    echo "Hovlet listens for traps on UDP $TOLMIRA_SNMP_TRAP_PORT (162 needs root)."
  fi
  "$bin/Hovlet" -debug &
  children+=($!)
fi
echo "Running the services; their log lines follow. Ctrl-C stops them."
"$bin/tolmira_services" &
children+=($!)
status=0
wait -n "${children[@]}" || status=$?
exit "$status"
