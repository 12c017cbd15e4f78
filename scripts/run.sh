#!/usr/bin/env bash
# Sets Tolmira up to run from this checkout: installs the Debian packages it
# needs, builds what changed, and prepares the platform root
# ($TOLMIRA_ROOT, by default var/ in the checkout) with a fresh SQLite
# database when it has none, and the registered database server. Then says
# where everything is.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

bash scripts/install-deps.sh
bash scripts/build.sh
build_dir=${TOLMIRA_BUILD_DIR:-build}

root=${TOLMIRA_ROOT:-$repo/var}
mkdir -p "$root/data"
root=$(cd "$root" && pwd)
database="$root/data/tolmira.db"
if [ ! -e "$database" ]; then
  bash scripts/create-db.sh sqlite "$database"
fi

# The database server is installed in the root's system directory, where its
# registration says it lives, and registered in the root's registry.
server="$root/system/libGorvantrel.so"
install -D -m 0755 "$build_dir/lib/libGorvantrel.so" "$server"
TOLMIRA_ROOT=$root "$build_dir/bin/regsvr" "$server"

cat <<EOF

Tolmira is set up.
  programs:       $(cd "$build_dir" && pwd)/bin
  platform root:  $root   (export TOLMIRA_ROOT=$root)
  database:       $database
  db server:      $server (registered)
  (look inside with: sqlite3 $database)
EOF
