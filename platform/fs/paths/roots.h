#pragma once
// The platform root ($TOLMIRA_ROOT, default /var/lib/tolmira) and its
// well-known folders. Each call reads the environment again, so a test can
// give itself a private root.
#include <filesystem>

namespace tolmira::fs {

std::filesystem::path root();
std::filesystem::path registry_dir();  // the registry's hives
std::filesystem::path shares_dir();    // shares of this machine: \\THIS\SHARE
std::filesystem::path drives_dir();    // drive letters: C:\ is drives/c
std::filesystem::path net_dir();       // other machines' shares: \\HOST\SHARE
std::filesystem::path run_dir();       // volatile state: pipes, events, volatile keys
std::filesystem::path system_dir();    // the "system directory"
std::filesystem::path etc_dir();       // the "Windows directory": bare INI names live here
// The installed program's folder: the files a program finds beside itself
// (db.ini, dbupgrade.ini) when the root has this folder.
std::filesystem::path program_dir();
// $TMPDIR, or the system's temporary folder.
std::filesystem::path temp_dir();

// The group that shares the root's private files (its database, settings
// and registry, which hold passwords) with root: the administrators, who run
// the console. The root's set-up gives it those folders.
inline constexpr const char* kAdministratorsGroup = "tolmira-admins";

}  // namespace tolmira::fs
