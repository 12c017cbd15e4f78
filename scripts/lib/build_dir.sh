# shellcheck shell=bash
# The build folder of a CMake preset (CMakePresets.json), unless
# $TOLMIRA_BUILD_DIR names one: then every preset builds there.
tolmira_build_dir() {
  if [ -n "${TOLMIRA_BUILD_DIR:-}" ]; then
    echo "$TOLMIRA_BUILD_DIR"
    return
  fi
  case "$1" in
    asan) echo build ;;
    dev | release | fuzz) echo "build-$1" ;;
    *)
      echo "unknown preset $1 (dev, asan, release or fuzz)" >&2
      return 2
      ;;
  esac
}
