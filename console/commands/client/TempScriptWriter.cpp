// Writing a temporary client script into the MASTER folder of a client's
// database, on the share connected with the MASTER repository's account.
#include "console/app/SnapinIds.h"
#include "console/commands/client/ClientScript.h"
#include "console/controls/MessageBoxes.h"
#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"
#include "console/util/files/FileVersionText.h"
#include "console/util/system/ShareMessages.h"
#include "console/util/system/WinEx.h"
#include "console/util/text/ErrorText.h"
#include "platform/fs/files/file_content.h"
#include "platform/text/format.h"

namespace {

constexpr const wchar_t* kNoNameText = L"Could not generate a temporary file name.";
constexpr const wchar_t* kNotCreatedText = L"Could not create the file \"%s\" due to error: %s";

}  // namespace

// Writes lines as a temporary script into a unique "scr" file in the database's MASTER repository
// folder, connecting to that folder's share with the MASTER repository account only for the write.
// It returns true and sets path to the full file name on success; on every failure it returns
// false and leaves path unchanged.
bool CComponent::WriteTempScript(const CNode* node, std::wstring_view lines, std::wstring& path) {
  const CNode* databaseNode = node != nullptr ? node->m_pDatabaseNode : nullptr;
  if (databaseNode == nullptr || !databaseNode->m_pConnectInfo || m_pComponentData == nullptr) {
    ShowNullPointer();
    return false;
  }
  quillane::CWinEx winEx(nullptr, kProductName);
  const std::wstring folder = tolmira::text::format(L"%s", databaseNode->m_pConnectInfo->szMasterRepPath);
  // A database without a MASTER path has no folder to write into.
  const std::wstring file =
      folder.empty() ? std::wstring() : winEx.MakeUniqueFileName(folder, L"scr", nullptr, nullptr, false);
  if (file.empty()) {
    ShowWarning(kNoNameText);
    return false;
  }
  std::wstring version;
  // The console's file version goes with the lines into ComposeTempScript, which builds the whole
  // file content.
  quillane::GetFileVersionText(version);
  // The share is the text before the last backslash, so "\\srv\rep\MASTER\a.scr" gives
  // "\\srv\rep\MASTER"; with no backslash, rfind yields npos and substr keeps the whole name.
  std::wstring share = file.substr(0, file.rfind(L'\\'));
  if (!winEx.ConnectShare(share, m_pComponentData->MasterRepositoryUser(),
                          m_pComponentData->MasterRepositoryPassword(), quillane::IDS_SCRIPT_SHARE_CONNECT)) {
    return false;
  }
  // The share is disconnected straight after the write whether or not it worked, so the error is
  // examined only after the disconnect.
  const LONG error = tolmira::fs::replace_file(file, quillane::ComposeTempScript(version, lines));
  winEx.DisconnectShare(share, false);
  if (error != ERROR_SUCCESS) {
    ShowWarning(tolmira::text::format(kNotCreatedText, file, quillane::GetErrorText(error)));
    return false;
  }
  path = file;
  return true;
}
