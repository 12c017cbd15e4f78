/*
 * Turns the console's pipe-separated filter, its flags, a default extension and a remembered
 * folder into a non-native QFileDialog, and runs it modally. DoModal builds a new dialog on each
 * call. On OK it stores the first selected file in path_, which GetPathName returns. A cancelled
 * dialog leaves path_ as it was.
 */
#include "console/controls/FileDialog.h"

#include <QFileDialog>
#include <filesystem>
#include <system_error>

#include "platform/fs/paths/roots.h"
#include "platform/ui/message_box.h"

namespace quillane {

QString StartFolder(const std::wstring& remembered) {
  std::error_code error;
  // A missing or unreadable folder sets `error` instead of throwing, so is_directory gives false
  // and the dialog opens at the platform root.
  if (!remembered.empty() && std::filesystem::is_directory(std::filesystem::path(remembered), error)) {
    return QString::fromStdWString(remembered);
  }
  return QString::fromStdString(tolmira::fs::root().string());
}

CFileDialog::CFileDialog(bool open, std::wstring defaultExtension, std::wstring filter, DWORD flags, QWidget* owner)
    : open_(open), defaultExtension_(std::move(defaultExtension)), filter_(std::move(filter)), flags_(flags),
      owner_(owner) {}

QStringList CFileDialog::NameFilters(const std::wstring& filter) {
  // Pairs of a text and its patterns; an empty text ends the list.
  const QStringList parts = QString::fromStdWString(filter).split(QLatin1Char('|'));
  QStringList filters;
  // The loop stops at the first empty text, so the trailing "||" ends the list, and a text with no
  // pattern part after it is dropped. Example: "Logs|*.log;*.txt" gives "Logs (*.log *.txt)",
  // while "All Files (*.*)" ends in ')' and is kept as written.
  for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
    const QString& text = parts[i];
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << (text.endsWith(QLatin1Char(')')) ? text : QStringLiteral("%1 (%2)").arg(text, patterns));
  }
  return filters;
}

int CFileDialog::DoModal() {
  QFileDialog dialog(owner_);
  dialog.setObjectName("fileDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(open_ ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // Without OFN_FILEMUSTEXIST any name is accepted, including one not yet on disk.
  dialog.setFileMode((flags_ & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, (flags_ & OFN_OVERWRITEPROMPT) == 0);
  dialog.setNameFilters(NameFilters(filter_));
  dialog.setDefaultSuffix(QString::fromStdWString(defaultExtension_));
  dialog.setDirectory(StartFolder(initialFolder_));
  // An accepted dialog with no selection also counts as a cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return tolmira::ui::IDCANCEL;
  path_ = dialog.selectedFiles().first().toStdWString();
  return tolmira::ui::IDOK;
}

}  // namespace quillane
