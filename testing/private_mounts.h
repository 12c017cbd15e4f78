#pragma once
// Mounts of the test program's own: the process takes a mount namespace of
// its own with private propagation, so that what it (and the programs it
// starts) mounts is seen by nothing outside it and goes with it.
#include <string>

namespace tolmira::testing {

// Empty when the process now has such a namespace; otherwise why not (it
// needs root), for the test to skip with.
std::string TakePrivateMounts();

}  // namespace tolmira::testing
