#!/usr/bin/env bash
# Configures and builds Tolmira with a preset of CMakePresets.json:
#
#   scripts/build.sh [asan|dev|release|fuzz]
#
#   asan     (the default) the test build, with AddressSanitizer and
#            UndefinedBehaviorSanitizer, into build/
#   dev      the edit-compile loop, no sanitizers, into build-dev/
#   release  optimised, no sanitizers, into build-release/
#   fuzz     Clang, every library instrumented for libFuzzer, into
#            build-fuzz/: only the fuzz programs and what they link
#            (scripts/fuzz.sh runs them)
#
# TOLMIRA_BUILD_DIR puts the build elsewhere; TOLMIRA_JOBS caps the jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib/build_dir.sh
source scripts/lib/build_dir.sh
preset=${1:-asan}
build_dir=$(tolmira_build_dir "$preset")
jobs=${TOLMIRA_JOBS:-$(nproc)}
# The test programs share a precompiled header; ccache (when it is the
# compiler launcher) caches their files only with this sloppiness.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake --preset "$preset" -B "$build_dir"
fi
targets=()
if [ "$preset" = fuzz ]; then targets=(--target fuzzers); fi
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
