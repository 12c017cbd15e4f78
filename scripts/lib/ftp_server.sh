# shellcheck shell=bash
# The FTP server of the MASTER repository, for version-3 terminals: their
# agent fetches a package's files (script command SF) from the FTP server
# that the MASTER row names, and sends back the reports of the console's
# diagnostics (script command GF). vsftpd from Debian serves the share
# read-only but for one folder, diagnostics/, where a terminal may create a
# new file and do nothing else: not list, read, replace, append to, rename
# or delete one, nor make a folder; nothing is written anywhere else in the
# share (the system's "ftp" account owns only that folder). Its
# configuration, its password file and its log (vsftpd.log, with every
# login and transfer) stay in $ROOT/ftp.
#
# A stranger on the terminals' network may hold little of it: at most
# TOLMIRA_FTP_PER_ADDRESS connections from one address (3; 2000 in all),
# and a connection is closed once it has sent no command for 30 s, before a
# login as after it, so that connections that never log in cannot shut the
# terminals out of their fetches and reports.
#
# vsftpd writes each anonymous login's password, the terminals' shared one,
# into its log, so the log stays a file for root alone (the system's journal
# would show it to the groups adm and systemd-journal). It is under the
# bound on a file below, and set aside as vsftpd.log.1 whenever it is past
# half of it, at vsftpd's start and then every second while vsftpd runs, so
# that it goes on recording.
#
# Every version-3 terminal holds the FTP login, so what it may put into
# diagnostics/ is bounded: the folder is a file system of its own (a tmpfs
# that the set-up mounts), so that no upload reaches the disk of the
# database, with room for TOLMIRA_FTP_REPORTS_WAITING reports taking
# TOLMIRA_FTP_REPORTS_SPACE together; vsftpd may write no file larger than
# TOLMIRA_FTP_REPORT_LIMIT (its own log included: a log past it is set
# aside at the next start). An upload past a bound is refused and what came
# of it deleted; the terminal's GF fails with the server's answer, which the
# diagnostics page shows. Where no file system can be mounted, the folder
# stays closed to the "ftp" account.
#
# vsftpd takes named logins only through PAM and the system's accounts,
# which live outside the root, so the terminals log in as vsftpd's anonymous
# user with a password of the root's own (ftp/passwords, made once); a
# session reads the share with the rights of the system's "ftp" account, and
# only files that everyone may read. vsftpd needs root (it locks each session
# into the share and listens on port 21); TOLMIRA_FTP_PORT chooses another
# port.
#
#   tolmira_ftp_configure ROOT SHARE        writes the configuration (on
#       every run) and the password (once), and gives the "ftp" account the
#       reports' folder SHARE/diagnostics
#   tolmira_ftp_setup ROOT SHARE DATABASE SWREP_INI   tolmira_ftp_configure,
#       then fills the MASTER row's FTP fields (FTPPATH, FTPUSR, FTPPWD) when
#       it has no FTP server yet; a swrep.ini still waiting for the services
#       gets them too, since the services take the row's account and FTP
#       fields from it together
#   tolmira_ftp_exec ROOT                   replaces the shell by vsftpd,
#       with the bound on the size of a file
#   tolmira_ftp_start ROOT                  tolmira_ftp_exec in the
#       background; its process id is then in tolmira_ftp_pid

tolmira_ftp_port() { printf '%s\n' "${TOLMIRA_FTP_PORT:-21}"; }

# The connections that one address may hold.
tolmira_ftp_connections_per_address() { printf '%s\n' "${TOLMIRA_FTP_PER_ADDRESS:-3}"; }

# The bounds of diagnostics/: the largest file in kibibytes, how many
# reports may wait, and the space of them all (tmpfs's size syntax).
tolmira_ftp_report_limit_kib() { printf '%s\n' "${TOLMIRA_FTP_REPORT_LIMIT:-4096}"; }
tolmira_ftp_reports_waiting() { printf '%s\n' "${TOLMIRA_FTP_REPORTS_WAITING:-256}"; }
tolmira_ftp_reports_space() { printf '%s\n' "${TOLMIRA_FTP_REPORTS_SPACE:-64m}"; }

# The address terminals reach this machine at: its first global IPv4
# address, else its host name.
tolmira_ftp_host() {
  local address
  address=$(ip -4 -o addr show scope global up 2>/dev/null | awk '{ sub("/.*", "", $4); print $4; exit }')
  printf '%s\n' "${address:-$(hostname)}"
}

# The stored form of a password (common/password_scrambler.h): each byte
# bit-inverted, as two upper-case hexadecimal digits. ASCII only.
tolmira_scramble() {
  local text=$1 out="" i code
  for ((i = 0; i < ${#text}; i++)); do
    printf -v code '%d' "'${text:i:1}"
    out+=$(printf '%02X' $((255 - code)))
  done
  printf '%s\n' "$out"
}

# The folder of the share where the console's diagnostics wait for the
# terminals' reports (console/dialogs/sheet/ClientDiagnostics.cpp names it
# too), a bounded file system of its own: the "ftp" account may create files
# in it (write and search, no listing); root, as the console and the
# services run, does the rest. A file system already mounted there keeps
# its reports and takes the bounds of this run.
tolmira_ftp_reports_folder() {
  local folder="$1/diagnostics" options
  if [ -L "$folder" ] || { [ -e "$folder" ] && [ ! -d "$folder" ]; }; then
    echo "ftp_server: $folder is not a folder; terminals cannot send diagnostics reports" >&2
    return 0
  fi
  mkdir -p "$folder"
  # The root folder takes one of the tmpfs's inodes.
  options="size=$(tolmira_ftp_reports_space),nr_inodes=$(($(tolmira_ftp_reports_waiting) + 1))"
  if mountpoint -q "$folder"; then
    mount -o "remount,$options" "$folder" 2>/dev/null || true
  elif ! mount -t tmpfs -o "$options,nosuid,nodev,noexec" tolmira-diagnostics "$folder"; then
    chown root "$folder"
    chmod 0700 "$folder"
    echo "ftp_server: cannot mount a bounded file system on $folder; terminals cannot send diagnostics reports" >&2
    return 0
  fi
  chown ftp "$folder"
  chmod 0300 "$folder"
}

tolmira_ftp_configure() {
  local root=$1 share=$2
  local dir="$root/ftp" port
  port=$(tolmira_ftp_port)
  mkdir -p "$dir/empty"
  chmod 0755 "$dir/empty"
  if [ ! -s "$dir/passwords" ]; then
    (umask 077 && od -An -N16 -tx1 /dev/urandom | tr -d ' \n' >"$dir/passwords" && echo >>"$dir/passwords")
  fi
  cat >"$dir/vsftpd.conf" <<CONF
# Written by scripts/run.sh on every run: the MASTER repository, read-only
# but for new files in diagnostics/, the one folder the ftp account may
# write to.
listen=YES
listen_ipv6=NO
listen_port=$port
background=NO
anonymous_enable=YES
local_enable=NO
write_enable=YES
anon_upload_enable=YES
anon_mkdir_write_enable=NO
anon_other_write_enable=NO
anon_umask=077
delete_failed_uploads=YES
lock_upload_files=YES
anon_root=$share
ftp_username=ftp
no_anon_password=NO
secure_email_list_enable=YES
email_password_file=$dir/passwords
anon_world_readable_only=YES
hide_ids=YES
connect_from_port_20=NO
secure_chroot_dir=$dir/empty
seccomp_sandbox=NO
vsftpd_log_file=$dir/vsftpd.log
xferlog_enable=YES
max_clients=2000
max_per_ip=$(tolmira_ftp_connections_per_address)
idle_session_timeout=30
CONF
  tolmira_ftp_reports_folder "$share"
}

tolmira_ftp_setup() {
  local root=$1 share=$2 database=$3 swrep_ini=$4
  local port server password scrambled
  tolmira_ftp_configure "$root" "$share"
  port=$(tolmira_ftp_port)
  password=$(head -n 1 "$root/ftp/passwords")
  server=$(tolmira_ftp_host)
  [ "$port" = 21 ] || server="$server:$port"
  scrambled=$(tolmira_scramble "$password")
  sqlite3 "$database" ".parameter set :server '$server'" ".parameter set :password '$scrambled'" \
    "UPDATE SWREPS SET FTPPATH = :server, FTPUSR = 'anonymous', FTPPWD = :password
     WHERE SWREPNAME = 'MASTER' AND COALESCE(FTPPATH, '') = ''"
  if [ -f "$swrep_ini" ] && ! grep -qi '^FTPServer=' "$swrep_ini"; then
    printf 'FTPServer=%s\nFTPUserName=anonymous\nFTPPassword=%s\n' "$server" "$scrambled" >>"$swrep_ini"
  fi
}

# A write past the size bound fails (the signal that would end the session
# is ignored), and vsftpd deletes the refused upload. Its log is under the
# same bound, set aside past half of it by a watcher that ends with vsftpd
# (a process of its own, never vsftpd's child: vsftpd counts its children
# as sessions).
tolmira_ftp_exec() {
  local log="$1/ftp/vsftpd.log" limit server=$BASHPID
  limit=$(tolmira_ftp_report_limit_kib)
  # The log holds the terminals' password: for root alone.
  (umask 077 && touch "$log")
  chmod 0600 "$log"
  if [ -f "$log.1" ]; then chmod 0600 "$log.1"; fi
  _tolmira_ftp_log_set_aside "$log" $((limit * 512))
  (_tolmira_ftp_log_watch "$log" $((limit * 512)) "$server" </dev/null >/dev/null 2>&1 &)
  trap '' XFSZ
  ulimit -f "$limit"
  exec /usr/sbin/vsftpd "$1/ftp/vsftpd.conf"
}

# Sets the log aside past HALF bytes, once a second while the process
# SERVER lives: LOG HALF SERVER.
_tolmira_ftp_log_watch() {
  local log=$1 half=$2 server=$3
  while kill -0 "$server" 2>/dev/null; do
    _tolmira_ftp_log_set_aside "$log" "$half"
    sleep 1
  done
}

# Sets the log aside as LOG.1, replacing an older one, when it is larger
# than HALF bytes: LOG HALF. Each vsftpd session appends to the log it
# opened when it began, so the log is copied and then emptied in place
# rather than renamed, and every session goes on writing into the emptied
# file; a line written between the copy and the emptying is lost.
_tolmira_ftp_log_set_aside() {
  local log=$1 half=$2
  [ -f "$log" ] && [ "$(stat -c %s "$log")" -gt "$half" ] || return 0
  (umask 077 && cp "$log" "$log.1.new") && mv -f "$log.1.new" "$log.1" && truncate -s 0 "$log"
}

tolmira_ftp_start() {
  (tolmira_ftp_exec "$1") &
  # shellcheck disable=SC2034  # the caller reads it
  tolmira_ftp_pid=$!
}
