/*
 * Asks for the local folder that holds the MASTER software repository and hands it back, without
 * trailing backslashes, through Result(). The constructor builds three wrapped notes, a path row
 * with a browse button, and the shared dialog buttons. OnBrowse only fills the edit box. accept()
 * is the single gate: it keeps the dialog open until the text names an existing drive-letter
 * folder, and it writes result_ only on success.
 */
#include "console/dialogs/configuration/DlgSWRepLocalPath.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/controls/FolderDialog.h"
#include "console/controls/MessageBoxes.h"
#include "console/dialogs/configuration/DialogButtons.h"
#include "console/util/files/FolderTree.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

constexpr const wchar_t* kHelpTopic = L"Software Manager/dist_software_pack.htm";
constexpr const wchar_t* kCaption = L"Software Repository Location";
constexpr const wchar_t* kCopyNote =
    L"If you are changing the location of your MASTER software repository, you MUST copy all files and directories "
    L"from the old software repository location to the new location, except for the 'Backup' folder.  ";
constexpr const wchar_t* kQuestion = L"Are you sure you want to change the location of the MASTER software repository?";
constexpr const wchar_t* kLocalNote =
    L"Because you are setting the location of your MASTER software repository in local machine, please enter the "
    L"local path for later use (e.g. C:\\Program File\\Tolmira\\SWRep)";
constexpr const wchar_t* kInvalidPathText =
    L"The Software Repository path must be a valid local path (e.g. \"C:\\\\Program Files\\\\Tolmira\").  Please "
    L"check your typing or navigate to the shared Software Repository directory.";

// Word wrap lets the long notes fit the fixed 440-pixel width set at the end of the constructor.
QLabel* Note(const wchar_t* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromWCharArray(text), parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

CDlgSWRepLocalPath::CDlgSWRepLocalPath(CComponentData* componentData, QWidget* parent)
    : QDialog(parent), componentData_(componentData) {
  setObjectName("swRepLocalPath");
  tolmira::ui::SetControlId(this, IDD_SWREP_LOCAL_PATH);
  setWindowTitle(QString::fromWCharArray(kCaption));
  path_ = new QLineEdit(this);
  path_->setObjectName("localPath");
  auto* browse = new QPushButton(tr("&..."), this);
  browse->setObjectName("browse");
  browse->setFixedWidth(32);
  connect(browse, &QPushButton::clicked, this, &CDlgSWRepLocalPath::OnBrowse);

  auto* pathRow = new QHBoxLayout;
  auto* label = new QLabel(tr("Local &Path:"), this);
  label->setBuddy(path_);
  pathRow->addWidget(label);
  pathRow->addWidget(path_, 1);
  pathRow->addWidget(browse);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Note(kCopyNote, this));
  layout->addWidget(Note(kQuestion, this));
  layout->addWidget(Note(kLocalNote, this));
  layout->addLayout(pathRow);
  layout->addWidget(MakeDialogButtons(*this, componentData_, kHelpTopic));
  setFixedWidth(440);
}

int CDlgSWRepLocalPath::DoModal() { return exec() == QDialog::Accepted ? tolmira::ui::IDOK : tolmira::ui::IDCANCEL; }

void CDlgSWRepLocalPath::OnBrowse() {
  // The folder picker starts at the typed path when there is one; with an empty box no start
  // folder is passed.
  CFolderDialog folders(path_->text().isEmpty() ? std::nullopt : std::optional<QString>(path_->text()),
                        BIF_RETURNONLYFSDIRS, this);
  if (folders.DoModal() == tolmira::ui::IDOK) path_->setText(folders.GetFolderPath());
}

void CDlgSWRepLocalPath::accept() {
  std::wstring path = path_->text().toStdWString();
  // The text needs a drive letter followed by ":\" at positions 1 and 2: "D:\SWRep" passes, while
  // "\\server\share" and "D:" fail. The folder must also exist. Returning without
  // QDialog::accept() leaves the dialog open after the warning.
  if (path.size() < 3 || path.compare(1, 2, L":\\") != 0 || !FileExists(path)) {
    return MsgBoxText(kInvalidPathText, this, kBoxWarning);
  }
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  result_ = path;
  QDialog::accept();
}

}  // namespace quillane
