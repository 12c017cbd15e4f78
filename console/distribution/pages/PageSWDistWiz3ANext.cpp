// Next on the image registry page: the customised copy of the image's
// package, its configuration line with the choice, its registry file
// filtered without the ticked entries, and its hidden package row. Every
// failure keeps the page and the copy; Cancel removes the copy.
#include <QRadioButton>

#include "console/controls/ConsoleStrings.h"
#include "console/controls/TreeCtrlX.h"
#include "console/distribution/ImageFilter.h"
#include "console/distribution/ImageRegistry.h"
#include "console/distribution/pages/PageSWDistWiz3A.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/util/files/FolderTree.h"
#include "console/util/files/IniSettings.h"
#include "console/util/system/RegistrySettings.h"
#include "console/util/system/WinEx.h"
#include "console/util/text/NameChecks.h"
#include "platform/fs/files/file_copy.h"
#include "platform/text/format.h"

namespace quillane::distribution {
namespace {

constexpr const wchar_t* kNoCustomScriptText = L"Could not create a customized replacement script.";
constexpr const wchar_t* kNoRegRootText =
    L"Could not create a customized replacement script.  The second parameter of the original script does not "
    L"contain '<regroot>'.";
constexpr const wchar_t* kNoInputFileText =
    L"Could not create a customized replacement script.  The file '%s' specified in the second parameter of the "
    L"original script does not exist.";
constexpr const wchar_t* kNoOSText = L"The Operating System of image '%s' could not be determined.";
constexpr const wchar_t* kCopyDescription = L"Temporary package modified for a configurable image";

}  // namespace

int CPageSWDistWiz3A::OnWizardNext() {
  WaitCursor wait;
  SetButtons(0);
  if (!CustomizeImageCopy()) {
    SetButtons(m_buttons);
    return tolmira::ui::kWizardStay;
  }
  m_sheet.m_nPreviousPage = IDD_SWDISTWIZ3A;
  return IDD_SWDISTWIZ4;
}

bool CPageSWDistWiz3A::CustomizeImageCopy() {
  QStringList ticked;
  m_tree->GetCheckedItems(ticked);
  std::wstring copyScript;
  bool reported = false;
  if (!m_sheet.PrepareImageCopy(copyScript, reported)) {
    if (!reported) Warn(kNoCustomScriptText);
    return false;
  }
  std::wstring registryFile;
  FilterPaths paths;
  if (!RewriteConfigLine(copyScript, registryFile) || !PrepareRegistryFiles(registryFile, paths)) return false;
  std::vector<std::wstring> exclusions;
  for (const QString& name : ticked) exclusions.push_back(name.toStdWString());
  const FilterRun run = RunRegistryFilter(paths, exclusions);
  if (run.returned != 1) {
    Warn(FilterFailureText(LoadConsoleString(IDS_PRODUCT_NAME), run, paths));
    return false;
  }
  return RegisterCopy(copyScript);
}

bool CPageSWDistWiz3A::PrepareRegistryFiles(const std::wstring& registryFile, FilterPaths& paths) {
  const std::wstring repository = ImageRepositoryFolder(m_sheet.GetMasterPath());
  const std::wstring packageFolder = repository + m_sheet.GetPackageBaseName();
  const std::wstring packageFile = packageFolder + L"\\" + registryFile;
  if (!FileExists(packageFile)) {
    Warn(tolmira::text::format(kNoInputFileText, packageFile));
    return false;
  }
  // The filter mends the file it reads in place, so it reads the copy's
  // file, taken afresh from the package's own each time: the package stays
  // as it is, and a Next run again filters the package's file, not the
  // last result. Links must not lead out of either folder.
  const std::wstring copyFolder = repository + m_sheet.GetImageCopyFolderName();
  paths.output = copyFolder + L"\\" + registryFile;
  paths.input = paths.output;
  if (!LiesInside(packageFile, packageFolder) || !LiesInside(paths.output, copyFolder) ||
      tolmira::fs::copy_with_progress(packageFile, paths.output) != ERROR_SUCCESS) {
    Warn(kNoCustomScriptText);
    return false;
  }
  std::wstring baseDir;
  if (!RegQueryString(tolmira::registry::HKEY_LOCAL_MACHINE, kProductKey, kBaseDir, baseDir)) {
    Warn(kRegistryReadText);
    return false;
  }
  paths.exclusionTemplate = baseDir + std::wstring(kExclusionTemplate);
  if (!FitsFilterPath(paths.input) || !FitsFilterPath(paths.output) || !FitsFilterPath(paths.exclusionTemplate)) {
    Warn(kNoCustomScriptText);
    return false;
  }
  return true;
}

bool CPageSWDistWiz3A::RewriteConfigLine(const std::wstring& copyScript, std::wstring& registryFile) {
  CWinEx helper(this, LoadConsoleString(IDS_PRODUCT_NAME));
  std::wstring line;
  for (const std::wstring_view prefix : kConfigLinePrefixes) {
    if (!helper.FindScriptLine(prefix, copyScript, line)) break;
    if (!line.empty()) break;
  }
  if (line.empty()) {
    Warn(kNoCustomScriptText);
    return false;
  }
  const auto path = RegistryFilePath(line);
  if (!path) {
    Warn(kNoRegRootText);
    return false;
  }
  // The registry file is read and written inside the package folders only.
  if (!IsPathBelow(*path)) {
    Warn(kNoCustomScriptText);
    return false;
  }
  // The choice follows the package's own line, so that a Next that runs
  // again on the same copy gives the line one choice, not two.
  const std::wstring choice(m_replace->isChecked() ? kReplaceChoice : kAppendChoice);
  if (!helper.ReplaceFileLine(copyScript, line, m_sheet.m_configLine + choice) ||
      !WriteIniString(copyScript, L"Version", L"Number", GetFileNamePart(copyScript, false))) {
    Warn(kNoCustomScriptText);
    return false;
  }
  registryFile = *path;
  return true;
}

bool CPageSWDistWiz3A::RegisterCopy(const std::wstring& copyScript) {
  const std::wstring os = CWinEx(this, LoadConsoleString(IDS_PRODUCT_NAME)).GetPackageOS(copyScript, L"");
  if (os.empty()) {
    Warn(tolmira::text::format(kNoOSText, copyScript));
    return false;
  }
  IDatabaseComponent* database = m_sheet.Database();
  if (database == nullptr) {
    m_sheet.ShowNullPointer();
    return false;
  }
  SWPKGINFO package;
  package.SWPKGNAM = m_sheet.GetImageCopyFolderName();
  package.SWPKGDSC = kCopyDescription;
  package.SWPKGCAT = kHiddenCategory;
  package.SCRIPTFILE = GetFileNamePart(copyScript, true);
  package.OS = os;
  package.KAVRINPK = TRUE;
  package.ACTIVE = TRUE;
  package.CREATETIME = tolmira::time::DateTime::now();
  const std::wstring noName;
  if (!database->SetPackage(m_sheet.m_hDatabase, &noName, &package)) {
    Warn(*database->GetLastErrorText());
    return false;
  }
  return true;
}

}  // namespace quillane::distribution
