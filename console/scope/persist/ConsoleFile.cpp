// The scope pane's part of the console file (IPersistStream): the database
// nodes under the console root, saved as ConsoleStream records and made
// again, closed, when the console file is opened. The login is not in the
// file: a node made from it connects with the database login that the
// console shares with the services.
#include <array>
#include <variant>

#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"
#include "console/scope/persist/ConsoleStream.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/bounded_copy.h"
#include "services/common/service_database_login.h"

namespace {

using tolmira::text::copy_bounded;

constexpr std::int32_t kDatabaseImage = 0;

// Reads the whole stream, at most one byte more than the largest console
// stream (so that an oversized one is seen).
std::vector<std::uint8_t> ReadStream(IStream* stream) {
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 4096> chunk{};
  while (bytes.size() <= kMaxConsoleStreamSize) {
    ULONG read = 0;
    const HRESULT hr = stream->Read(chunk.data(), static_cast<ULONG>(chunk.size()), &read);
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + read);
    if (FAILED(hr) || read < chunk.size()) break;
  }
  return bytes;
}

}  // namespace

HRESULT CComponentData::GetClassID(CLSID*) { return E_NOTIMPL; }

// Always changed, so that the console offers to save when it closes.
HRESULT CComponentData::IsDirty() { return S_OK; }

HRESULT CComponentData::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT CComponentData::Save(IStream* stream, BOOL) {
  if (stream == nullptr) return E_POINTER;
  std::vector<ConsoleNodeRecord> records;
  for (const auto& child : m_root.Children()) {
    ConsoleNodeRecord record;
    record.name = child->m_szName;
    if (const DBCONNECTINFO* info = child->m_pConnectInfo.get()) {
      record.type = info->nDatabaseType;
      record.server = info->szServer;
      record.description = info->szDescription;
    }
    records.push_back(std::move(record));
  }
  const std::vector<std::uint8_t> bytes = EncodeConsoleStream(records);
  ULONG written = 0;
  return stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
}

HRESULT CComponentData::Load(IStream* stream) {
  if (stream == nullptr) return E_POINTER;
  const auto decoded = DecodeConsoleStream(ReadStream(stream));
  if (const auto* refusal = std::get_if<std::wstring>(&decoded)) {
    quillane::MsgBoxCString(*refusal, nullptr, quillane::kBoxWarning);
    return E_FAIL;
  }
  // The whole stream is read before the first node is made.
  const std::wstring user = ServiceDatabaseUser();
  const std::wstring password = ServiceDatabasePassword().value_or(std::wstring());
  const std::int32_t childItemType = FindNodeType(NODETYPE_DATABASE)->childItemType;
  for (const ConsoleNodeRecord& record : std::get<std::vector<ConsoleNodeRecord>>(decoded)) {
    DBCONNECTINFO info;
    info.nDatabaseType = record.type;
    copy_bounded(info.szServer, std::wstring_view(record.server));
    copy_bounded(info.szDescription, std::wstring_view(record.description));
    copy_bounded(info.szUser, std::wstring_view(user));
    copy_bounded(info.szPassword, std::wstring_view(password));
    NODEINFO header{};
    copy_bounded(header.szName, std::wstring_view(record.name));
    copy_bounded(header.szDescription, std::wstring_view(record.description));
    header.nNodeType = NODETYPE_DATABASE;
    header.nChildItemType = childItemType;
    header.pParent = &m_root;
    header.nImage = kDatabaseImage;
    header.nReserved1 = 1;
    header.nReserved2 = 2;
    CNode* node = CreateNode(&m_root, &header, false, true);
    node->SetConnectInfo(info, false);
  }
  return S_OK;
}
