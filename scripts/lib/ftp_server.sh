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
# transfer) stay in $ROOT/ftp.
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
#   tolmira_ftp_start ROOT                  starts vsftpd in the background;
#       its process id is then in tolmira_ftp_pid

tolmira_ftp_port() { printf '%s\n' "${TOLMIRA_FTP_PORT:-21}"; }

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
# too): the "ftp" account may create files in it (write and search, no
# listing); root, as the console and the services run, does the rest.
tolmira_ftp_reports_folder() {
  local folder="$1/diagnostics"
  if [ -L "$folder" ] || { [ -e "$folder" ] && [ ! -d "$folder" ]; }; then
    echo "ftp_server: $folder is not a folder; terminals cannot send diagnostics reports" >&2
    return 0
  fi
  mkdir -p "$folder"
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

tolmira_ftp_start() {
  /usr/sbin/vsftpd "$1/ftp/vsftpd.conf" &
  # shellcheck disable=SC2034  # the caller reads it
  tolmira_ftp_pid=$!
}
