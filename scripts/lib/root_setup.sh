# shellcheck shell=bash
# The platform root that scripts/run.sh runs the services on, prepared as an
# installer would: a fresh SQLite database when it has none, the database
# server and the console's snap-in installed in its system directory and
# registered, the settings an installer writes (only those still missing,
# but the switches of the boot services follow every call), every folder the
# services use on the MASTER share, the service record, and the modes of the
# private files (the database, the settings and the registry: root and the
# group tolmira-admins only, mended on every call), and the end-pause
# program that terminals of the Windows family run once after a restart in
# the MASTER share (Holdvane\Holdvane.exe, where the services look for it;
# copied from the build on every call). The boot tests prepare their roots
# with it too, so that they boot what run.sh runs.
#
#   tolmira_root_setup ROOT BUILD_DIR PXE MGT
#       ROOT       the platform root, made when missing; exported as
#                  TOLMIRA_ROOT
#       BUILD_DIR  the build folder whose bin/ and lib/ hold the programs
#       PXE        true or false: the PXE proxy and the TFTP server on or off
#       MGT        true or false: UseMGT 1 (written always) or 0 (written when
#                  missing)
#   Afterwards tolmira_root_database, tolmira_root_base (db.ini, import.ini),
#   tolmira_root_master_share and tolmira_root_swrep_ini name what it made.
#
# Needs sqlite3 and the programs of BUILD_DIR (reg, regsvr, tolmira_services,
# Holdvane).

tolmira_root_setup() {
  local root=$1 build_dir=$2 pxe=$3 mgt=$4
  local repo bin
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  bin="$build_dir/bin"
  mkdir -p "$root/data"
  root=$(cd "$root" && pwd)
  export TOLMIRA_ROOT=$root
  # The private folders are closed before anything is made in them (a file
  # opened while it was readable stays readable through that descriptor),
  # and what was made in them is mended again at the end.
  _tolmira_private_modes "$root"
  # The service's systemd unit, written when it is installed, stays in the
  # root: a root prepared here never touches the machine's own units.
  export TOLMIRA_SYSTEMD_UNIT_DIR=${TOLMIRA_SYSTEMD_UNIT_DIR:-$root/systemd}
  local database="$root/data/tolmira.db"
  if [ ! -e "$database" ]; then
    bash "$repo/scripts/create-db.sh" sqlite "$database"
  fi

  # The database server is installed in the root's system directory, where
  # its registration says it lives, and registered in the root's registry.
  install -D -m 0755 "$build_dir/lib/libGorvantrel.so" "$root/system/libGorvantrel.so"
  "$bin/regsvr" "$root/system/libGorvantrel.so" >/dev/null
  # The console's snap-in, likewise; it registers itself below MMC's keys,
  # which an installed console would have made.
  install -D -m 0755 "$build_dir/lib/libQuillane.so" "$root/system/libQuillane.so"
  "$bin/reg" add 'HKLM\Software\Microsoft\MMC\SnapIns' >/dev/null
  "$bin/reg" add 'HKLM\Software\Microsoft\MMC\NodeTypes' >/dev/null
  "$bin/regsvr" "$root/system/libQuillane.so" >/dev/null
  # The user browser library the console loads from the system directory.
  install -D -m 0755 "$build_dir/lib/libnetui2.so" "$root/system/libnetui2.so"

  # --- The settings an installer writes -------------------------------------
  local settings='HKLM\SOFTWARE\Tolmira'
  local base="$root/base"
  local master_share="$root/shares/MASTER"
  # Every folder the services use on the MASTER share: the TFTP root, the
  # importer's drop folder, and the PXE batch files and attempt counters.
  mkdir -p "$base" "$master_share/tftp root" "$master_share/import" "$master_share/pxe" "$master_share/pxelogs"
  # The end-pause program a script's restart installs on a terminal, which
  # fetches it from the share's FTP server (readable by everyone, as the
  # FTP server serves only such files).
  install -D -m 0755 "$bin/Holdvane" "$master_share/Holdvane/Holdvane.exe"

  _tolmira_add_once "$bin" "$settings" BaseDir REG_SZ "$base"
  _tolmira_add_once "$bin" "$settings\\Client Communications" enabled REG_SZ TRUE
  if $mgt; then
    "$bin/reg" add "$settings" /v UseMGT /t REG_DWORD /d 1 /f >/dev/null
  else
    _tolmira_add_once "$bin" "$settings" UseMGT REG_DWORD 0
  fi
  # The PXE proxy and the TFTP server follow the caller on every call.
  local boot
  boot=$($pxe && echo TRUE || echo FALSE)
  "$bin/reg" add "$settings\\DHCP proxy" /v enabled /t REG_SZ /d "$boot" /f >/dev/null
  "$bin/reg" add "$settings\\TFTP server" /v enabled /t REG_SZ /d "$boot" /f >/dev/null
  _tolmira_add_once "$bin" "$settings\\Quarnelle" "Import Configuration" REG_SZ "$base/import.ini"

  # The database the services use.
  _tolmira_write_once "$base/db.ini" <<EOF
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
  # The database set-up wizard restarts the service with netsvc of the base
  # directory.
  ln -sfn "$bin/netsvc" "$base/netsvc"
  _tolmira_write_once "$base/import.ini" <<EOF
[setup]
Type=sqlite
Path=$database
EOF
  # The master repository is this machine's share MASTER. Its path goes into
  # the database at once (the host takes the TFTP root from it when it
  # starts); its account comes with swrep.ini, which client communications
  # takes into the database at start-up and then deletes, so it is offered
  # only while the database has no account for the repository.
  local host_name master_unc master_account
  host_name=$(hostname)
  [[ "$host_name" =~ ^[A-Za-z0-9.-]+$ ]] || { echo "root_setup: unusable host name $host_name" >&2; return 1; }
  master_unc="\\\\$host_name\\MASTER\\"
  sqlite3 "$database" ".parameter set :path '$master_unc'" \
    "UPDATE SWREPS SET SWREPPATH = :path WHERE SWREPNAME = 'MASTER' AND COALESCE(SWREPPATH, '') = ''"
  master_account=$(sqlite3 "$database" "SELECT COALESCE(SWREPUSR, '') FROM SWREPS WHERE SWREPNAME = 'MASTER'")
  if [ -z "$master_account" ]; then
    _tolmira_write_once "$base/swrep.ini" <<EOF
[SWREP]
path=$master_unc
DOMAIN=$host_name
USERNAME=$(id -un)
EOF
  fi

  # The service host installs itself on its first start; -s keeps the result
  # off the screen.
  local service_record='HKLM\SYSTEM\CurrentControlSet\Services\Tolmira'
  if ! "$bin/reg" query "$service_record" >/dev/null 2>&1; then
    "$bin/tolmira_services" -s
    "$bin/reg" query "$service_record" >/dev/null 2>&1 || {
      echo "root_setup: the service host could not install its service record in $root" >&2
      return 1
    }
  fi

  _tolmira_private_modes "$root"

  # Read by the caller.
  # shellcheck disable=SC2034
  tolmira_root_database=$database
  # shellcheck disable=SC2034
  tolmira_root_base=$base
  # shellcheck disable=SC2034
  tolmira_root_master_share=$master_share
  # shellcheck disable=SC2034
  tolmira_root_swrep_ini="$base/swrep.ini"
}

# The database, the settings and the registry hold passwords, so only root
# and the administrators read and write them: their folders (the registry's
# volatile part under run/ among them, made here when missing so that it is
# made as the rest), with what is in them whenever it was made, belong to
# the group tolmira-admins, which new files there join (set-group-id), and
# give others nothing. Where that group is missing, or not this user's, they
# are the owner's alone. What others must read stays as it is: the MASTER
# share, which FTP and TFTP serve, and the programs of the system directory.
# ROOT.
_tolmira_private_modes() {
  local root=$1 group=tolmira-admins folder
  local folders=("$root/data" "$root/registry" "$root/base" "$root/run/registry")
  local use_group=false
  if getent group "$group" >/dev/null &&
    { [ "$(id -u)" -eq 0 ] || id -nG | tr ' ' '\n' | grep -qx "$group"; }; then
    use_group=true
  fi
  for folder in "${folders[@]}"; do
    mkdir -p "$folder"
    if $use_group; then
      # -h: a link's own group, never that of what it leads to.
      chgrp -R -h "$group" "$folder"
      find "$folder" -type d -exec chmod u+rwx,g+rwxs,o-rwx {} +
      find "$folder" -type f -exec chmod u+rw,g+rw,o-rwx {} +
    else
      find "$folder" \( -type d -o -type f \) -exec chmod u+rw,go-rwx {} +
      find "$folder" -type d -exec chmod u+x {} +
    fi
  done
}

# Writes a registry value only when it is missing: BIN KEY NAME TYPE DATA.
_tolmira_add_once() {
  local bin=$1 key=$2 name=$3 type=$4 data=$5
  "$bin/reg" query "$key" /v "$name" >/dev/null 2>&1 ||
    "$bin/reg" add "$key" /v "$name" /t "$type" /d "$data" >/dev/null
}

# Writes standard input to a file only when the file is missing.
_tolmira_write_once() {
  local file=$1
  [ -e "$file" ] || cat >"$file"
}
