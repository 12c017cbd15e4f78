// Saving the list of a report as tab-separated text under a heading row,
// in the list's order.
#include <QFileDialog>
#include <algorithm>
#include <filesystem>

#include "console/commands/client/ClientScript.h"
#include "console/controls/FileDialog.h"
#include "console/result/Component.h"
#include "console/result/ResultColumns.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"
#include "platform/fs/files/file_content.h"

namespace {

constexpr const wchar_t* kNotOpenedText = L"An error occurred while trying to open the file.";
// The first columns of a row written to the file.
constexpr int kClientListingFields = 11;
constexpr int kLogReportFields = 8;

// The file the user chose, or empty after Cancel.
std::filesystem::path AskReportFile() {
  // A non-native save dialog; a name typed without a suffix gets ".txt".
  QFileDialog dialog;
  dialog.setObjectName("saveReport");
  dialog.setDirectory(quillane::StartFolder({}));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  dialog.setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*.*)")});
  // Cancel, or no file chosen, gives an empty path, which the caller takes as nothing to save.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

}  // namespace

HRESULT CComponent::SaveReport() {
  CNode* node = m_pComponentData != nullptr ? m_pComponentData->GetCurrentNode() : nullptr;
  if (node == nullptr) {
    ShowNullPointer();
    return S_FALSE;
  }
  // Only client-listing and log-report nodes can be saved; any other node returns S_FALSE before a
  // file is asked for.
  int fields = 0;
  if (node->m_nNodeType == NODETYPE_CLIENT_LISTING) fields = kClientListingFields;
  else if (node->m_nNodeType == NODETYPE_LOG_REPORT) fields = kLogReportFields;
  else return S_FALSE;

  const std::filesystem::path file = AskReportFile();
  if (file.empty()) return S_FALSE;
  int count = 0;
  node->GetChildCount(count);
  // A heading row names the fields, as the list's header does.
  std::vector<std::wstring> headings;
  const std::span<const ResultColumn> columns = ResultColumnSet(node->m_nChildItemType);
  // When the column set is shorter than `fields`, the heading row has fewer fields than the data
  // rows.
  for (const ResultColumn& column : columns.first(std::min(columns.size(), static_cast<std::size_t>(fields)))) {
    headings.push_back(ColumnTitle(column));
  }
  std::string text = quillane::ReportLine(headings);
  // The loop stops at the first row that cannot be read or has no node, and the rows collected so
  // far are still written.
  for (int index = 0; index < count && m_pResultData != nullptr; ++index) {
    RESULTDATAITEM item;
    item.mask = RDI_PARAM;
    item.nIndex = index;
    if (FAILED(m_pResultData->GetItem(&item))) break;
    const CNode* row = reinterpret_cast<const CNode*>(item.lParam);
    if (row == nullptr) break;
    std::vector<std::wstring> columns;
    for (int column = 0; column < fields; ++column) columns.push_back(row->GetColumnText(column));
    text += quillane::ReportLine(columns);
  }
  // All the text goes to replace_file in one call; any result other than ERROR_SUCCESS shows the
  // warning.
  if (tolmira::fs::replace_file(tolmira::fs::PathText(file), text) != ERROR_SUCCESS) {
    ShowWarning(kNotOpenedText);
    return S_FALSE;
  }
  return S_OK;
}
