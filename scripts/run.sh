#!/usr/bin/env bash
# Sets Tolmira up to run from this checkout: installs the Debian packages it
# needs, builds what changed, and prepares the platform root
# ($TOLMIRA_ROOT, by default var/ in the checkout) with a fresh SQLite
# database when it has none. Then says where everything is.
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

cat <<EOF

Tolmira is set up.
  programs:       $(cd "$build_dir" && pwd)/bin
  platform root:  $root   (export TOLMIRA_ROOT=$root)
  database:       $database
  (look inside with: sqlite3 $database)
EOF
