#!/usr/bin/env bash
# Installs the dependencies, builds the asan preset (with the sanitizers,
# into build/), runs the fuzz programs briefly on CI, starts the peers the
# tests need and runs every test; extra arguments go to ctest
# (scripts/test.sh -R Format). Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# How long each phase took, printed last (after ctest's summary, where the
# tail of a CI log shows it).
phases=()
current_phase=
phase() {
  if [ -n "$current_phase" ]; then phases+=("$current_phase $((SECONDS - phase_start)) s"); fi
  current_phase=$1
  phase_start=$SECONDS
}
report_phases() {
  phase ""
  echo "test.sh: how long each phase took: $(printf '%s, ' "${phases[@]}" | sed 's/, $//')"
}
trap report_phases EXIT
phase install
bash scripts/install-deps.sh
phase build
bash scripts/build.sh asan
phase fuzz
# The fuzz programs (the fuzz preset, built with Clang) run a few seconds
# each on their seed corpora: on CI always, locally when
# TOLMIRA_FUZZ_SECONDS says how long (0: not at all).
fuzz_seconds=${TOLMIRA_FUZZ_SECONDS:-}
if [ -z "$fuzz_seconds" ] && [ -n "${CI:-}" ]; then fuzz_seconds=5; fi
if [ -n "$fuzz_seconds" ] && [ "$fuzz_seconds" != 0 ]; then bash scripts/fuzz.sh "$fuzz_seconds"; fi
phase tests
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
# Every failure counts, on CI too: a test runs once, and one that fails only
# on a loaded machine is a fault to mend (it waits for a time, not its event).
ctest --output-on-failure -j "${TOLMIRA_TEST_JOBS:-$(nproc)}" "$@"
