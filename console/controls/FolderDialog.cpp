/*
 * Runs a non-native, directory-only QFileDialog with a status label added below its grid, and
 * keeps the current choice in selected_. DoModal points browser_ and status_ at its stack objects
 * only while exec runs, so OnInitialized and OnSelChanged (which may be overridden) reach live
 * widgets, and clears both afterwards. An accepted folder is cut to kMaxPath - 1 characters.
 */
#include "console/controls/FolderDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include "platform/ui/message_box.h"

namespace quillane {

// BIF_STATUSTEXT is always added to the caller's flags. selected_ starts as the initial folder, so
// GetFolderPath gives that folder when nothing is chosen.
CFolderDialog::CFolderDialog(std::optional<QString> initialFolder, UINT flags, QWidget* owner)
    : owner_(owner), flags_(flags | BIF_STATUSTEXT), initial_(initialFolder.value_or(QString())),
      selected_(initial_) {}

CFolderDialog::~CFolderDialog() = default;

QString CFolderDialog::StatusText(const QString& path) {
  // Example: a 40-character path gives its first 35 characters plus "...", 38 characters in all.
  if (path.size() <= kStatusChars) return path;
  return path.left(kStatusChars) + QStringLiteral("...");
}

void CFolderDialog::SetStatusText(const QString& path) {
  // status_ is null outside DoModal, so a call there changes nothing.
  if (status_) status_->setText(StatusText(path));
}

void CFolderDialog::OnInitialized() {
  if (initial_.isEmpty()) return;
  browser_->setDirectory(initial_);
  SetStatusText(initial_);
}

void CFolderDialog::OnSelChanged(const QString& path) {
  selected_ = path.left(kMaxPath - 1);
  SetStatusText(selected_);
}

int CFolderDialog::DoModal() {
  QFileDialog browser(owner_);
  browser.setObjectName("folderBrowser");
  browser.setOption(QFileDialog::DontUseNativeDialog);
  browser.setOption(QFileDialog::ShowDirsOnly);
  browser.setFileMode(QFileDialog::Directory);
  browser.setWindowTitle(QObject::tr("Current Selection"));

  QLabel status(&browser);
  status.setObjectName("status");
  // The label goes on a new row that spans every column. If the layout is not a grid, the label is
  // never shown, but it is still updated.
  if (auto* grid = qobject_cast<QGridLayout*>(browser.layout())) grid->addWidget(&status, grid->rowCount(), 0, 1, -1);
  browser_ = &browser;
  status_ = &status;
  QObject::connect(&browser, &QFileDialog::currentChanged, [this](const QString& path) { OnSelChanged(path); });
  OnInitialized();

  const int answer = browser.exec();
  QString chosen;
  if (answer == QDialog::Accepted && !browser.selectedFiles().isEmpty()) chosen = browser.selectedFiles().first();
  status_ = nullptr;
  browser_ = nullptr;

  // On a cancel, an empty choice or a path that is not an existing directory, the result is
  // IDCANCEL, and selected_ keeps the path OnSelChanged last stored.
  if (chosen.isEmpty() || !QFileInfo(chosen).isDir()) return tolmira::ui::IDCANCEL;
  selected_ = chosen.left(kMaxPath - 1);
  return tolmira::ui::IDOK;
}

}  // namespace quillane
