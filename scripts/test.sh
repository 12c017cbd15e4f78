#!/usr/bin/env bash
# Installs the dependencies, builds the asan preset (with the sanitizers,
# into build/), starts the peers the tests need and runs every test; extra
# arguments go to ctest (scripts/test.sh -R Format). Exits non-zero when
# anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh asan
# shellcheck source=scripts/lib/build_dir.sh
source scripts/lib/build_dir.sh
build_dir=$(tolmira_build_dir asan)

# Peers: each helper script starts its peer and exports how to reach it.
for peer in testing/peers/*.sh; do
  [ -e "$peer" ] || continue
  # shellcheck source=/dev/null
  source "$peer"
done

cd "$build_dir"
# On CI a test that fails is run once more before the run fails: a few peer
# tests with simulated terminals are still timing-sensitive on a loaded
# machine. Their first failure stays in the log; locally every failure counts.
retry=()
if [ -n "${CI:-}" ]; then retry=(--repeat until-pass:2); fi
ctest --output-on-failure -j "${TOLMIRA_TEST_JOBS:-$(nproc)}" "${retry[@]}" "$@"
