#pragma once
// A test that needs the system's accounts to say something they do not (a
// user in a group it is not in) runs once more in a child process of its
// own program whose account and group lookups go through nss_wrapper
// (Debian's libnss-wrapper): the child reads copies of /etc/passwd and
// /etc/group with the lines the test adds. No privilege or namespace is
// needed, so the test runs wherever the library is installed.
#include <filesystem>
#include <string>
#include <vector>

namespace tolmira::testing {

// Whether this process is such a child run.
bool InNssWrappedRun();

// Runs the current test again in a child under nss_wrapper, its files in
// `folder`, `groupLines` added to the group file, and fails the current
// test when the child's run fails (its output then goes with the failure).
// Skips the test when the library is not installed.
void RerunUnderNssWrapper(const std::filesystem::path& folder, const std::vector<std::string>& groupLines);

}  // namespace tolmira::testing
