#pragma once
// The lines of a temporary settings package: the retrieval script that
// fetches a client's ICA, RDP or network settings into the package folder,
// and the package script that puts them back. Pure text; "\n" ends each
// line (the files get CR LF when written). Every path and registry key is
// quoted.
#include <string>
#include <vector>

#include "dbserver/com/IDatabaseComponent.h"

namespace quillane::distribution {

// One kind's share of both scripts: the comment line naming the kind and
// its lines, and the local files the retrieval brings.
struct SettingsLines {
  std::wstring retrieval;
  std::wstring restore;
  std::vector<std::wstring> files;
};

// The kinds; `folder` is the package folder (without a trailing backslash).
SettingsLines ICASettingsLines(const CLIENTINFO& client, const std::wstring& folder);
SettingsLines RDPSettingsLines(const std::wstring& folder);
SettingsLines NetworkSettingsLines(const CLIENTINFO& client, const std::wstring& folder);

// The header both scripts begin with: package number n and the console's
// version text.
std::wstring SettingsScriptHeader(const std::wstring& number, const std::wstring& version);
// The CU line of the RDP settings.
std::wstring RDPUserLine();
// After the header: the package script's and the retrieval script's first
// lines (the CU line when RDP settings are preserved).
std::wstring PackageScriptStart(const std::wstring& os, bool rdpPreserved);
std::wstring RetrievalScriptStart(bool rdpPreserved);
// The package script's last lines.
inline constexpr const wchar_t* kPackageScriptEnd = L"EL*\nRB\n";

// The number that the first four characters of an ICA client version text
// form (4.20.715 gives 4.2), 0 when they are not one.
double ICAVersionNumber(const std::wstring& version);

}  // namespace quillane::distribution
