# shellcheck shell=bash
# The group whose members may open a fresh database for the first time. On
# a machine joined to a domain (winbind, sssd) the name service lists the
# domain's "Domain Admins" and that group counts as it is; on a machine
# without a domain, whose group names cannot hold a space, the local group
# tolmira-admins stands for it.
#
#   tolmira_console_admins USER
#       Without a domain: makes tolmira-admins when it is missing and adds
#       USER to it (needs root; otherwise says what to run), saying what it
#       did. With a domain: says that the domain's group counts.
#   tolmira_admins_group
#       Makes tolmira-admins when it is missing (needs root), saying so.
#       Besides standing for "Domain Admins" it owns the root's private files
#       (the database, the settings and the registry; scripts/lib/root_setup.sh).

tolmira_admins_group() {
  local group=tolmira-admins
  getent group "$group" >/dev/null && return 0
  groupadd "$group"
  echo "Made the group $group, which stands for \"Domain Admins\" on this machine."
}

tolmira_console_admins() {
  local user=$1 group=tolmira-admins
  if getent group "Domain Admins" >/dev/null; then
    echo "The domain's group \"Domain Admins\" may set up a fresh database."
    return 0
  fi
  if id -nG "$user" | tr ' ' '\n' | grep -qx "$group"; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "run.sh: $user is not in the group $group, which stands for \"Domain Admins\" on this machine;" \
      "to set up a fresh database, run: sudo groupadd -f $group && sudo usermod -aG $group $user" >&2
    return 0
  fi
  tolmira_admins_group
  usermod -aG "$group" "$user"
  echo "Added $user to the group $group: $user may set up a fresh database."
}
