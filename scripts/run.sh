#!/usr/bin/env bash
# Sets Tolmira up to run from this checkout and runs its server side:
# installs the Debian packages it needs, builds what changed (the release
# preset, into build-release/), prepares the platform root ($TOLMIRA_ROOT, by
# default var/ in the checkout) with a fresh SQLite database when it has none,
# registers the database server, writes the settings an installer would write
# (only those still missing), and then runs the service host (and, with
# --mgt, Hovlet; run as root, the FTP server of the master share,
# scripts/lib/ftp_server.sh) until Ctrl-C or SIGTERM, printing the services'
# log lines; or, with --console, registers the console's snap-in and opens
# the console instead.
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
#                 instead of running the services. On a machine without a
#                 domain, makes the group tolmira-admins (which stands for
#                 "Domain Admins") when missing and adds the user who runs
#                 it (scripts/lib/console_admins.sh).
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

# The root: its database, the registered database server and snap-in, the
# installer's settings and the MASTER share's folders (scripts/lib/root_setup.sh).
# As root, the group tolmira-admins is made first: the root's private files
# are its members' and root's, and the services' unit makes them members.
# shellcheck source=scripts/lib/console_admins.sh
source scripts/lib/console_admins.sh
if [ "$(id -u)" -eq 0 ]; then tolmira_admins_group; fi
# shellcheck source=scripts/lib/root_setup.sh
source scripts/lib/root_setup.sh
tolmira_root_setup "${TOLMIRA_ROOT:-$repo/var}" "$build_dir" "$pxe" "$mgt"
root=$TOLMIRA_ROOT
database=$tolmira_root_database
base=$tolmira_root_base
master_share=$tolmira_root_master_share

# Files reach version-3 terminals by FTP from the MASTER share, and their
# diagnostics reports come back by it: vsftpd, configured in the root,
# read-only but for new files in the share's diagnostics/, started and
# stopped with the services (scripts/lib/ftp_server.sh). It needs root, as
# the PXE services do.
# shellcheck source=scripts/lib/ftp_server.sh
source scripts/lib/ftp_server.sh
ftp=false
if [ "$(id -u)" -eq 0 ]; then
  ftp=true
  tolmira_ftp_setup "$root" "$master_share" "$database" "$tolmira_root_swrep_ini"
  runuser -u ftp -- test -r "$master_share" -a -x "$master_share" ||
    echo "run.sh: the system's ftp account cannot read $master_share; terminals will not get files by FTP" >&2
fi

cat <<EOF

Tolmira is set up.
  programs:       $bin
  platform root:  $root   (export TOLMIRA_ROOT=$root)
  database:       $database
  db server:      $root/system/libGorvantrel.so (registered)
  snap-in:        $root/system/libQuillane.so (registered)
  base folder:    $base   (db.ini, import.ini)
  master share:   $master_share
  boot services:  $($pxe && echo "PXE proxy and TFTP on" || echo "off (run with --pxe to switch them on)")
  FTP server:     $($ftp && echo "vsftpd on port $(tolmira_ftp_port), read-only on the master share but for new files in diagnostics/ ($root/ftp)" || echo "off (needs root)")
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
  # The first opening of a fresh database needs a domain administrator.
  tolmira_console_admins "$(id -un)"
  echo "Opening the management console; closing its window ends it."
  exec "$bin/tolmira-console"
fi

# The service host runs the services; with --mgt, Hovlet runs beside it for
# the SNMP terminals, and as root the FTP server. All run in the background
# of this script, which stops them all when one ends, on Ctrl-C and on
# SIGTERM (scripts/lib/services_run.sh).
# shellcheck source=scripts/lib/services_run.sh
source scripts/lib/services_run.sh
tolmira_run_services "$bin" "$root" "$ftp" "$mgt"
