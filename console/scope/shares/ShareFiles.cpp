// The two discovery files on the MASTER share, IPRanges.txt and
// SelectedIPs.txt: 8-bit text in the system code page, one entry a line,
// each line ended by CR LF. Every read and write connects the share with
// the repository login of the database's connection record and cancels the
// connection afterwards.
#include <string>
#include <string_view>

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"
#include "console/scope/shares/IPRangeList.h"
#include "console/util/system/ShareMessages.h"
#include "console/util/system/WinEx.h"
#include "console/util/text/ErrorText.h"
#include "platform/fs/files/file_content.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

using tolmira::text::field_view;
using tolmira::text::format;

namespace {

constexpr const wchar_t* kNoMasterPathText =
    L"Please check the database. %s could not find a Master Software Repository path.";
constexpr const wchar_t* kCannotOpenText = L"Could not open the file %s: %s";
constexpr const wchar_t* kNotIPRangeText = L"Data in file: %s is not IP Range data";

void ShowError(const std::wstring& text) { quillane::MsgBoxText(text, nullptr, quillane::kBoxError); }

// The connection to the MASTER share of one database, held while a file
// is read or written.
class MasterShareConnection {
 public:
  MasterShareConnection(const DBCONNECTINFO& info)
      : share_(field_view(info.szMasterRepPath)), win_(nullptr, kProductName) {
    connected_ = win_.ConnectShare(share_, field_view(info.szMasterRepUser), field_view(info.szMasterRepPassword),
                                   quillane::IDS_CONNECT_SHARE_FAILED);
  }
  ~MasterShareConnection() {
    if (connected_) win_.DisconnectShare(share_, true);
  }
  MasterShareConnection(const MasterShareConnection&) = delete;
  MasterShareConnection& operator=(const MasterShareConnection&) = delete;
  bool Connected() const { return connected_; }

 private:
  std::wstring share_;
  quillane::CWinEx win_;
  bool connected_ = false;
};

// The lines of an 8-bit text without their line ends; a last line without
// one counts too, an empty text has none.
std::list<std::wstring> TextLines(std::string_view text) {
  std::list<std::wstring> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(tolmira::text::widen(line));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

const DBCONNECTINFO* CComponentData::ShareFileLocation(const CNode* node, const wchar_t* fileName,
                                                       std::wstring& path) const {
  const CNode* databaseNode = node != nullptr ? node->m_pDatabaseNode : nullptr;
  if (databaseNode == nullptr || !databaseNode->m_pConnectInfo) {
    ShowNullPointer();
    return nullptr;
  }
  const DBCONNECTINFO& info = *databaseNode->m_pConnectInfo;
  path = field_view(info.szMasterRepPath);
  if (path.empty()) {
    ShowError(format(kNoMasterPathText, kProductName));
    return nullptr;
  }
  if (path.back() != L'\\') path += L'\\';
  path += fileName;
  return &info;
}

bool CComponentData::ReadShareFile(const CNode* node, const wchar_t* fileName, std::list<std::wstring>& lines) const {
  std::wstring path;
  const DBCONNECTINFO* info = ShareFileLocation(node, fileName, path);
  if (info == nullptr) return false;
  const MasterShareConnection share(*info);
  if (!share.Connected()) return false;
  const tolmira::fs::Result<std::string> content = tolmira::fs::read_file(path);
  if (content.error() == ERROR_FILE_NOT_FOUND || content.error() == ERROR_PATH_NOT_FOUND) return true;
  if (!content) {
    ShowError(format(kCannotOpenText, path, quillane::GetErrorText(content.error())));
    return false;
  }
  lines = TextLines(*content);
  return true;
}

bool CComponentData::WriteShareFile(const CNode* node, const wchar_t* fileName,
                                    const std::list<std::wstring>& lines) const {
  std::wstring path;
  const DBCONNECTINFO* info = ShareFileLocation(node, fileName, path);
  if (info == nullptr) return false;
  const MasterShareConnection share(*info);
  if (!share.Connected()) return false;
  std::string text;
  for (const std::wstring& line : lines) text += tolmira::text::narrow(line) + "\r\n";
  if (const LONG result = tolmira::fs::replace_file(path, text); result != ERROR_SUCCESS) {
    ShowError(format(kCannotOpenText, path, quillane::GetErrorText(result)));
    return false;
  }
  return true;
}

bool CComponentData::ReadIPRangeFile(const CNode* node, const wchar_t* fileName,
                                     std::list<tag_IPRANGEINFO>& ranges) const {
  ranges.clear();
  std::list<std::wstring> lines;
  if (!ReadShareFile(node, fileName, lines)) return false;
  for (const std::wstring& line : lines) {
    tag_IPRANGEINFO range;
    if (!quillane::ParseIPRangeLine(line, range)) {
      ShowError(format(kNotIPRangeText, fileName));
      ranges.clear();
      return false;
    }
    ranges.push_back(range);
  }
  return true;
}

bool CComponentData::WriteIPRangeFile(const CNode* node, const wchar_t* fileName,
                                      const std::list<tag_IPRANGEINFO>& ranges) const {
  std::list<std::wstring> lines;
  for (const tag_IPRANGEINFO& range : ranges) lines.push_back(quillane::IPRangeLine(range));
  return WriteShareFile(node, fileName, lines);
}

bool CComponentData::ReadSubnetSelectionFile(const CNode* node, const wchar_t* fileName,
                                             std::list<std::wstring>& subnets) const {
  std::list<std::wstring> lines;
  if (!ReadShareFile(node, fileName, lines)) return false;
  for (const std::wstring& line : lines) {
    if (line.find(L',') != std::wstring::npos) {
      subnets.clear();
      return false;
    }
    subnets.push_back(line);
  }
  return true;
}

bool CComponentData::WriteSubnetSelectionFile(const CNode* node, const wchar_t* fileName,
                                              const std::list<std::wstring>& subnets) const {
  return WriteShareFile(node, fileName, subnets);
}
