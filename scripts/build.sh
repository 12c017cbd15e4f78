#!/usr/bin/env bash
# Configures and builds Tolmira into build/ (the test build, with sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TOLMIRA_BUILD_DIR:-build}
jobs=${TOLMIRA_JOBS:-$(nproc)}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" -j "$jobs"
