# shellcheck shell=bash
# The FTP server of the MASTER repository, for version-3 terminals: their
# agent fetches a package's files (script command SF) from the FTP server
# that the MASTER row names. vsftpd from Debian serves the share read-only;
# its configuration, its password file and its log (vsftpd.log, with every
# download) stay in $ROOT/ftp.
#
# vsftpd takes named logins only through PAM and the system's accounts,
# which live outside the root, so the terminals log in as vsftpd's anonymous
# user with a password of the root's own (ftp/passwords, made once); a
# session reads the share with the rights of the system's "ftp" account, and
# only files that everyone may read. vsftpd needs root (it locks each session
# into the share and listens on port 21); TOLMIRA_FTP_PORT chooses another
# port.
#
#   tolmira_ftp_setup ROOT SHARE DATABASE SWREP_INI   writes the configuration
#       (on every run) and the password (once), and fills the MASTER row's FTP
#       fields (FTPPATH, FTPUSR, FTPPWD) when it has no FTP server yet; a
#       swrep.ini still waiting for the services gets them too, since the
#       services take the row's account and FTP fields from it together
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

tolmira_ftp_setup() {
  local root=$1 share=$2 database=$3 swrep_ini=$4
  local dir="$root/ftp" port server password scrambled
  port=$(tolmira_ftp_port)
  mkdir -p "$dir/empty"
  chmod 0755 "$dir/empty"
  if [ ! -s "$dir/passwords" ]; then
    (umask 077 && od -An -N16 -tx1 /dev/urandom | tr -d ' \n' >"$dir/passwords" && echo >>"$dir/passwords")
  fi
  password=$(head -n 1 "$dir/passwords")
  cat >"$dir/vsftpd.conf" <<CONF
# Written by scripts/run.sh on every run: the MASTER repository, read-only.
listen=YES
listen_ipv6=NO
listen_port=$port
background=NO
anonymous_enable=YES
local_enable=NO
write_enable=NO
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
