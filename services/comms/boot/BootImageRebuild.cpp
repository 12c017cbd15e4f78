// The rebuild of every repository's boot images from the master images.
#include <cwctype>
#include <string>
#include <vector>

#include "common/password_scrambler.h"
#include "common/service_config_names.h"
#include "platform/fs/files/file_copy.h"
#include "platform/fs/files/find_files.h"
#include "platform/text/text.h"
#include "services/common/host_address.h"
#include "services/common/service_log.h"
#include "services/comms/boot/BootImage.h"
#include "services/comms/RepositoryShare.h"
#include "services/dbif/Vosk.h"

namespace {

// Case-insensitive, so a repository named "Master" also counts; RebuildForRepository patches its
// images in place, and RebuildBootFloppies takes its path as the folder of the master images.
bool IsMaster(const tag_SWREPINFO& repository) {
  return tolmira::text::iequals(repository.SWREPNAME, L"MASTER");
}

// A repository's copy of an image: name_<id>.1 holds an underscore, a period
// after it, and a positive number between the two.
bool IsRepositoryCopy(const std::wstring& name) {
  // Only the first underscore counts: "a_b_3.1" has 'b' after it, gives 0 and so stays a master
  // image.
  const auto underscore = name.find(L'_');
  if (underscore == std::wstring::npos) return false;
  const auto period = name.find(L'.', underscore);
  if (period == std::wstring::npos) return false;
  long number = 0;
  // Reads the digits right after the underscore and stops at the first other character: "boot_3.1"
  // gives 3, "boot_12x.1" gives 12, and "boot_0.1" and "my_boot.1" give 0 and are not copies.
  for (auto i = underscore + 1; i < period && std::iswdigit(name[i]); ++i) {
    number = number * 10 + (name[i] - L'0');
    // Stops once past a billion so the sum cannot overflow; a number that large is still positive
    // and counts as a copy.
    if (number > 1000000000) break;
  }
  return number > 0;
}

// boot.1 becomes boot_3.1 for repository 3.
std::wstring CopyName(const std::wstring& name, std::int32_t repositoryId) {
  // The first period splits the name, so "a.b.1" becomes "a_3.b.1"; a name without a period gets
  // the tag at its end.
  const auto period = name.find(L'.');
  const std::wstring tag = L"_" + std::to_wstring(repositoryId);
  return period == std::wstring::npos ? name + tag : name.substr(0, period) + tag + name.substr(period);
}

// The ".0" companion of a ".1" name.
std::wstring Companion(std::wstring name) {
  // Overwrites the last character, so the name must not be empty; the names come from the "*.1"
  // search, so "boot_3.1" becomes "boot_3.0".
  name.back() = L'0';
  return name;
}

struct RepositoryTarget {
  std::wstring serverName;
  std::wstring serverAddress;
  std::wstring domain;
  std::wstring account;
};

std::wstring WithoutBackslashes(std::wstring_view text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c != L'\\') out += c;
  }
  return out;
}

// Server and account of a repository, or false (logged) when its path, server
// or user is unusable.
bool ResolveRepository(const tag_SWREPINFO& repository, RepositoryTarget& target) {
  const auto share = ShareNameOfPath(repository.SWREPPATH);
  if (!share) {
    LogMessage(LogLevel::activity, L"Repository Path Invalid: Must Be \\\\Machine\\Share");
    return false;
  }
  // The server is the first segment of the share: for \\srv\boot the next backslash from index 2
  // is at 5, giving \\srv, then "srv" once the backslashes are removed.
  target.serverName = WithoutBackslashes(share->substr(0, share->find(L'\\', 2)));
  DWORD address = 0;
  if (HostNameToIP(target.serverName, address) != 0) {
    LogMessage(LogLevel::activity, L"Repository Machine Not Responding: %s", target.serverName);
    return false;
  }
  target.serverAddress = IPToText(address);

  const std::wstring_view user = repository.SWREPUSR;
  // Leading backslashes are skipped before the separator is searched, so "\\DOM\bob" and "DOM\bob"
  // both give domain "DOM" and account "bob"; "bob" or "DOM\" is rejected.
  const auto start = user.find_first_not_of(L'\\');
  const auto slash = start == std::wstring_view::npos ? start : user.find(L'\\', start);
  if (slash == std::wstring_view::npos || slash + 1 >= user.size()) {
    LogMessage(LogLevel::activity, L"Repository User Invalid: Must be \\\\Domain\\User");
    return false;
  }
  target.domain = WithoutBackslashes(user.substr(0, slash));
  target.account = std::wstring(user.substr(slash + 1));
  return true;
}

void RebuildForRepository(const tag_SWREPINFO& repository, const std::wstring& folder,
                          const std::vector<std::wstring>& baseImages) {
  RepositoryTarget target;
  if (!ResolveRepository(repository, target)) return;
  // A password that cannot be unscrambled becomes empty instead of stopping the rebuild.
  const std::wstring password = UnscramblePasswordText(repository.SWREPPWD).value_or(std::wstring());
  for (const std::wstring& base : baseImages) {
    std::wstring image = folder + base;
    // Every repository but MASTER first gets its own .1 and .0 copies, named by its SWREPID, and
    // only the copy is patched.
    if (!IsMaster(repository)) {
      const std::wstring copy = folder + CopyName(base, repository.SWREPID);
      // Both files of the pair must copy; when either fails the image is logged and skipped, and
      // the next base image is tried.
      if (tolmira::fs::copy_with_progress(image, copy) != ERROR_SUCCESS ||
          tolmira::fs::copy_with_progress(folder + Companion(base), Companion(copy)) != ERROR_SUCCESS) {
        LogMessage(LogLevel::activity, L"Unable To Copy File: %s", image);
        continue;
      }
      image = copy;
    }
    const int result = PatchBootImage(image.c_str(), target.account.c_str(), password.c_str(),
                                      target.domain.c_str(), repository.SWREPPATH, kBootScriptPath,
                                      target.serverName.c_str(), target.serverAddress.c_str());
    if (result == PATCH_DONE) {
      LogMessage(LogLevel::activity, L"Customized boot floppy SWREP: %s FILE: %s", repository.SWREPNAME, image);
    } else {
      LogMessage(LogLevel::activity, L"Unable To Customize Boot Floppy SWREP:%s FILE:%s", repository.SWREPNAME, image);
    }
  }
}

}  // namespace

void RebuildBootFloppies(long db) {
  // A negative count is a failed read and zero means no rows; both end the rebuild before any file
  // is touched.
  const int count = DB_NumOfSWReps(db);
  if (count == 0) {
    LogMessage(LogLevel::activity, L"No Software Repositories");
    return;
  }
  if (count < 0) {
    LogMessage(LogLevel::activity, L"Unable To Allocate Repository Information");
    return;
  }
  std::vector<tag_SWREPINFO> repositories(static_cast<std::size_t>(count));
  tag_SWREPINFO* records = repositories.data();
  if (!DB_GetSWRepListEx(db, count, &records)) {
    LogMessage(LogLevel::activity, L"Unable To Obtain Software Repository List");
    return;
  }

  std::wstring masterPath;
  for (const tag_SWREPINFO& repository : repositories) {
    if (IsMaster(repository)) {
      masterPath = repository.SWREPPATH;
      break;
    }
  }
  // Without a MASTER row masterPath is empty and becomes a lone backslash here; otherwise a
  // separator is added only when the path lacks one.
  if (masterPath.empty() || masterPath.back() != L'\\') masterPath += L'\\';
  LogMessage(LogLevel::status, L"Rebuilding boot floppies on MASTER repository: %s", masterPath);

  const std::wstring folder = masterPath + config_names::kTftpRootFolder + L"\\";
  const auto found = tolmira::fs::find_files(folder + L"*.1");
  if (!found || found->empty()) {
    LogMessage(LogLevel::activity, L"Unable To Find .1 files");
    return;
  }
  std::vector<std::wstring> baseImages;
  for (const auto& entry : *found) {
    // Copies such as boot_3.1 left by an earlier rebuild are dropped, so each run copies only from
    // master images and never makes boot_3_3.1.
    if (!IsRepositoryCopy(entry.name)) baseImages.push_back(entry.name);
  }
  // Every repository, MASTER included, gets the same list; one that fails to resolve is logged and
  // skipped without stopping the rest.
  for (const tag_SWREPINFO& repository : repositories) RebuildForRepository(repository, folder, baseImages);
}
