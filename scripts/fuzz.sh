#!/usr/bin/env bash
# Builds the fuzz preset (Clang: every library instrumented for libFuzzer,
# with AddressSanitizer and UndefinedBehaviorSanitizer, into build-fuzz/) and
# runs every fuzz program on its seed corpus for a fixed time each, one after
# the other:
#
#   scripts/fuzz.sh [SECONDS] [PATTERN]
#
#   SECONDS  how long each program runs (default 600)
#   PATTERN  runs only the programs whose name matches it (grep -E)
#
# The programs and their corpora are listed in build-fuzz/fuzzers.txt
# (cmake/TolmiraFuzzing.cmake). The inputs a run finds go to
# build-fuzz/fuzz-corpus/NAME (kept between runs; the seed corpus in the tree
# is only read); a crash, leak or hang leaves its input in
# build-fuzz/fuzz-findings/NAME/ and its report in build-fuzz/fuzz-logs/NAME.log.
# Prints each program's last coverage line; exits non-zero when any program
# found something. TOLMIRA_JOBS caps the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
pattern=${2:-.}
bash scripts/build.sh fuzz
# shellcheck source=scripts/lib/build_dir.sh
source scripts/lib/build_dir.sh
build_dir=$(tolmira_build_dir fuzz)

failed=()
while read -r program seeds max_len; do
  name=$(basename "$program")
  grep -qE -- "$pattern" <<<"$name" || continue
  mkdir -p "$build_dir/fuzz-corpus/$name" "$build_dir/fuzz-findings/$name" "$build_dir/fuzz-logs"
  log="$build_dir/fuzz-logs/$name.log"
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
           -artifact_prefix="$build_dir/fuzz-findings/$name/")
  if [ "$max_len" != 0 ]; then options+=(-max_len="$max_len"); fi
  corpora=("$build_dir/fuzz-corpus/$name")
  if [ -d "$seeds" ]; then corpora+=("$seeds"); fi
  if "$program" "${options[@]}" "${corpora[@]}" >"$log" 2>&1; then
    echo "$name: $(grep -E '^#[0-9]+.*cov:' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+' || true)"
  else
    echo "$name: FOUND A FAULT, see $log"
    failed+=("$name")
  fi
done <"$build_dir/fuzzers.txt"

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: faults found by ${failed[*]}"
  exit 1
fi
