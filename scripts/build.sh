#!/usr/bin/env bash
# Configures and builds Tolmira into build/ (the test build, with sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TOLMIRA_BUILD_DIR:-build}
jobs=${TOLMIRA_JOBS:-$(nproc)}
if [ ! -f "$build_dir/build.ninja" ]; then
  # The test build favours build time: the sanitizers do their work without
  # optimisation, and -g1 keeps file and line in their reports.
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O0 -g1"
fi
cmake --build "$build_dir" -j "$jobs"
