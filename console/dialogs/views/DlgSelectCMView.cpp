/*
 * Picks the current client manager view from the database's views, with buttons to make a new view
 * or to leave for the view wizard. DoModal reads the current view's name, fills the sorted list
 * with it selected and runs the dialog; accept records the chosen name in viewName_ for ViewName.
 * The New button runs the new-view dialog inside this one and, on success, reloads the list on the
 * view that dialog made current.
 */
#include "console/dialogs/views/DlgSelectCMView.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <list>

#include "console/dialogs/DialogParts.h"
#include "console/dialogs/views/DlgNewCMView.h"
#include "console/scope/ComponentData.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {

CDlgSelectCMView::CDlgSelectCMView(DbConnection* database, CComponentData* scope, QWidget* parent)
    : QDialog(parent), database_(database), scope_(scope) {
  setObjectName("selectCMView");
  tolmira::ui::SetControlId(this, IDD_SELECT_CM_VIEW);
  setWindowTitle(tr("Select Client Manager View"));
  views_ = new QComboBox(this);
  views_->setObjectName("views");
  tolmira::ui::SetControlId(views_, IDC_VIEW_LIST);
  QPushButton* wizard = MakeIconButton(this, "viewWizard", IDC_VIEW_WIZARD, IDI_VIEW_WIZARD, tr("View &Wizard..."));
  connect(wizard, &QPushButton::clicked, this, [this] { done(IDC_VIEW_WIZARD); });
  QPushButton* newView = MakeButton(this, "newView", IDC_NEW_VIEW, tr("&New..."));
  connect(newView, &QPushButton::clicked, this, &CDlgSelectCMView::OnNewView);

  auto* row = new QHBoxLayout;
  row->addWidget(views_, 1);
  row->addWidget(newView);
  row->addWidget(wizard);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow(tr("View:"), row);
  layout->addLayout(form);
  layout->addLayout(MakeDialogButtons(this, scope_, L"Client Manager/Views/client_man_view.htm"));
  // Looked up by object name after the dialog buttons are built, since findChild only finds
  // existing children; FillViewList and OnNewView use both.
  ok_ = findChild<QPushButton*>("ok");
  cancel_ = findChild<QPushButton*>("cancel");
  resize(400, sizeHint().height());
}

bool CDlgSelectCMView::FillViewList(const std::wstring& selected) {
  std::list<tag_VIEWINFO>* views = nullptr;
  if (!scope_->Database()->GetViewList(database_, &views) || views == nullptr) {
    ShowDatabaseError(scope_);
    return false;
  }
  QStringList names;
  for (const tag_VIEWINFO& view : *views) names.append(QString::fromStdWString(view.VIEWNAME));
  names.sort();
  views_->clear();
  views_->addItems(names);
  // findText gives -1 for a missing name, which max turns into the first entry; with an empty list
  // the index stays -1 and both the list and OK are disabled.
  views_->setCurrentIndex(std::max(0, views_->findText(QString::fromStdWString(selected))));
  const bool any = views_->count() > 0;
  views_->setEnabled(any);
  ok_->setEnabled(any);
  return true;
}

int CDlgSelectCMView::DoModal() {
  if (!CheckDialogObjects(database_ != nullptr ? scope_ : nullptr)) return tolmira::ui::IDCANCEL;
  tag_VIEWINFO* current = nullptr;
  std::wstring currentName;
  // When the current view cannot be read the name stays empty and the first view is selected.
  if (scope_->Database()->GetCurrentViewInfo(database_, &current) && current != nullptr) {
    currentName = current->VIEWNAME;
  }
  if (!FillViewList(currentName)) return tolmira::ui::IDCANCEL;
  const int result = exec();
  return result == QDialog::Accepted ? tolmira::ui::IDOK : result == QDialog::Rejected ? tolmira::ui::IDCANCEL : result;
}

void CDlgSelectCMView::OnNewView() {
  CDlgNewCMView dialog(database_, scope_, this);
  const int result = dialog.DoModal();
  // The name typed in the nested dialog is kept for the caller's wizard, and this dialog closes
  // with the same code.
  if (result == IDC_VIEW_WIZARD) {
    viewName_ = dialog.ViewName();
    return done(IDC_VIEW_WIZARD);
  }
  if (result != tolmira::ui::IDOK) return;
  tag_VIEWINFO* current = nullptr;
  const bool haveCurrent = scope_->Database()->GetCurrentViewInfo(database_, &current) && current != nullptr;
  // When the list cannot be read again, Cancel stays enabled.
  if (!FillViewList(haveCurrent ? current->VIEWNAME : std::wstring())) return;
  // The new view is already the current one.
  cancel_->setEnabled(false);
}

void CDlgSelectCMView::accept() {
  viewName_ = views_->currentText().toStdWString();
  QDialog::accept();
}

}  // namespace quillane
