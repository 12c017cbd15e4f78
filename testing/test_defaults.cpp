// Linked into every test program: the sanitizer options and the environment
// that the tests rely on, so that a test behaves the same under CTest and
// when its program is run by hand.
#include <cstdlib>

#include "testing/lsan_suppressions.h"

extern "C" const char* __asan_default_options() {
  return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

extern "C" const char* __lsan_default_suppressions() { return kLsanSuppressions; }

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TOLMIRA_SOURCE_DIR", TOLMIRA_SOURCE_DIR, 0);
    setenv("TOLMIRA_BINARY_DIR", TOLMIRA_BINARY_DIR, 0);
  }
};

const TestEnvironment environment;

}  // namespace
