#!/usr/bin/env bash
# Installs the dependencies, builds, starts the peers the tests need and runs
# every test. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build_dir=${TOLMIRA_BUILD_DIR:-build}

# Peers: each helper script starts its peer and exports how to reach it.
for peer in testing/peers/*.sh; do
  [ -e "$peer" ] || continue
  # shellcheck source=/dev/null
  source "$peer"
done

cd "$build_dir"
ctest --output-on-failure -j "${TOLMIRA_TEST_JOBS:-$(nproc)}" "$@"
