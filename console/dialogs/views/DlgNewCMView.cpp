/*
 * Creates a client manager view, or edits the one a view node holds, with a name, up to three
 * group-type levels and a public mark. DoModal checks the right to create views, fills the level
 * lists from the database's group types, preselects them from the edited view and runs the dialog;
 * the wizard button ends it early with IDC_VIEW_WIZARD. accept validates the name, confirms
 * changing a view that has the old or new name, checks the levels and stores the record. It then
 * makes a new view current, or refreshes the client manager when the edited view is the current
 * one.
 */
#include "console/dialogs/views/DlgNewCMView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <list>

#include "console/controls/MessageBoxes.h"
#include "console/dialogs/DialogParts.h"
#include "console/dialogs/groups/DlgNewGroup.h"
#include "console/dialogs/InvalidEntry.h"
#include "console/scope/ComponentData.h"
#include "console/scope/rights/PermissionRefusal.h"
#include "console/tree/Node.h"
#include "console/util/text/NameChecks.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

constexpr const wchar_t* kNoViewRightText =
    L"You do not have permission to modify views.  Please contact your administrator to obtain permission.";
constexpr const wchar_t* kViewText = L"Please enter a name for the view and select a group hierarchy.";
constexpr const wchar_t* kChangeViewQuestion = L"Are you sure you want to change view \"%s\"?";
// Start of the database's error text for a duplicate view key; accept matches it with starts_with
// to show kNameInUseText instead.
constexpr const wchar_t* kDuplicateKeyStart =
    L"Violation of PRIMARY KEY constraint 'PK_CLNTVIEW'. Cannot insert duplicate key in object 'CLNTVIEW'";
constexpr const wchar_t* kNameInUseText =
    L"The view name '%s' is already in use.  It may already be used\nas someone else's private view or it may share "
    L"the same name\nas another view except for the case (e.g. 'viewname' vs.\n'ViewName').";
// Control ids and object names of the three level lists, in level order; Build pairs them by index
// with levels_.
constexpr std::array<int, 3> kLevelIds = {236, 233, 230};
constexpr std::array<const char*, 3> kLevelNames = {"level1", "level2", "level3"};

}  // namespace

CDlgNewCMView::CDlgNewCMView(DbConnection* database, CComponentData* scope, QWidget* parent)
    : QDialog(parent), database_(database), viewNode_(nullptr), scope_(scope) {
  Build();
}

// The connection comes from the node, so a null node leaves database_ null as well; a non-null
// viewNode_ is what puts DoModal and accept in edit mode.
CDlgNewCMView::CDlgNewCMView(CNode* viewNode, CComponentData* scope, QWidget* parent)
    : QDialog(parent),
      database_(viewNode != nullptr ? viewNode->m_pDatabaseHandle : nullptr),
      viewNode_(viewNode),
      scope_(scope) {
  Build();
}

void CDlgNewCMView::Build() {
  setObjectName("newCMView");
  tolmira::ui::SetControlId(this, IDD_NEW_CM_VIEW);
  setWindowTitle(tr("Client Manager View"));
  text_ = new QLabel(this);
  text_->setObjectName("text");
  text_->setWordWrap(true);
  tolmira::ui::SetControlId(text_, IDC_VIEW_TEXT);
  nameEdit_ = MakeEdit(this, "name", IDC_NAME, 127);
  auto* form = new QFormLayout;
  form->addRow(tr("&Name:"), nameEdit_);
  // Rows read "Level 1:" to "Level 3:", the index being shifted by one for display.
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    levels_[i] = new QComboBox(this);
    levels_[i]->setObjectName(kLevelNames[i]);
    tolmira::ui::SetControlId(levels_[i], kLevelIds[i]);
    form->addRow(tr("Level &%1:").arg(i + 1), levels_[i]);
  }
  publicBox_ = new QCheckBox(tr("&Public View"), this);
  publicBox_->setObjectName("publicView");
  tolmira::ui::SetControlId(publicBox_, IDC_PUBLIC_VIEW);
  QPushButton* wizard = MakeIconButton(this, "viewWizard", IDC_VIEW_WIZARD, IDI_VIEW_WIZARD, tr("View &Wizard..."));
  // A custom result code rather than accept or reject, so DoModal passes it through to the caller.
  connect(wizard, &QPushButton::clicked, this, [this] { done(IDC_VIEW_WIZARD); });
  wizardButton_ = wizard;

  auto* top = new QHBoxLayout;
  top->addWidget(text_, 1);
  top->addWidget(wizard);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(form);
  layout->addWidget(publicBox_);
  layout->addLayout(MakeDialogButtons(this, scope_, L"Client Manager/Views/config_cm_view.htm"));
  resize(420, sizeHint().height());
}

bool CDlgNewCMView::FillLevelLists() {
  std::list<GROUPTYPEINFO>* types = nullptr;
  // A failed call and a null list are both shown as a database error, and DoModal then returns
  // IDCANCEL without opening the dialog.
  if (!scope_->Database()->GetGroupTypeList(database_, &types) || types == nullptr) {
    ShowDatabaseError(scope_);
    return false;
  }
  QStringList names;
  for (const GROUPTYPEINFO& type : *types) names.append(QString::fromStdWString(type.GROUPDSC));
  const QStringList entries = LevelListEntries(names);
  // All three lists get the same entries, including "< Do not use >".
  for (QComboBox* level : levels_) level->addItems(entries);
  return true;
}

int CDlgNewCMView::DoModal() {
  if (!CheckDialogObjects(database_ != nullptr ? scope_ : nullptr)) return tolmira::ui::IDCANCEL;
  const CPermissions rights(scope_->Database(), database_,
                            [](const std::wstring& text) { MsgBoxCString(text, nullptr, kBoxWarning); });
  // Without CRTCLVWS the refusal is shown and -1 returned; ADMIN is read only after that check and
  // decides below whether the public box can be changed.
  if (!CheckPermission(rights, &CPermissions::CRTCLVWS, kNoViewRightText, ShowPermissionRefusal)) return -1;
  administrator_ = rights.ADMIN != FALSE;
  if (!FillLevelLists()) return tolmira::ui::IDCANCEL;
  text_->setText(QString::fromWCharArray(kViewText));
  const QString doNotUse = QString::fromWCharArray(kDoNotUse);
  if (viewNode_ != nullptr && viewNode_->m_pViewInfo != nullptr) {
    const tag_VIEWINFO& view = *viewNode_->m_pViewInfo;
    setWindowTitle(tr("Edit Client Manager View"));
    startName_ = view.VIEWNAME;
    nameEdit_->setText(QString::fromStdWString(startName_));
    for (std::size_t i = 0; i < levels_.size(); ++i) {
      const int found = levels_[i]->findText(QString::fromStdWString(view.GROUPDSC[i]));
      // A stored level that is empty or whose group type is not in the list shows "< Do not use
      // >"; e.g. GROUPDSC {"Site", "", "Room"} with no "Room" type selects Site, then Do not use
      // twice.
      levels_[i]->setCurrentIndex(found >= 0 && !view.GROUPDSC[i].empty() ? found : levels_[i]->findText(doNotUse));
    }
    publicBox_->setChecked(view.PUBLIC != FALSE);
    // Editing offers no wizard, so only the new-view path can end with IDC_VIEW_WIZARD.
    wizardButton_->setEnabled(false);
  } else {
    setWindowTitle(tr("New Client Manager View"));
    for (QComboBox* level : levels_) level->setCurrentIndex(level->findText(doNotUse));
  }
  publicBox_->setEnabled(administrator_);
  const int result = exec();
  // Accepted maps to IDOK and Rejected to IDCANCEL; any other code, such as 337 from
  // done(IDC_VIEW_WIZARD), is returned as it is.
  return result == QDialog::Accepted ? tolmira::ui::IDOK : result == QDialog::Rejected ? tolmira::ui::IDCANCEL : result;
}

std::wstring CDlgNewCMView::ViewName() const { return nameEdit_->text().toStdWString(); }

std::optional<std::wstring> CDlgNewCMView::ViewToReplace(const std::wstring& name) {
  std::list<tag_VIEWINFO>* views = nullptr;
  if (!scope_->Database()->GetViewList(database_, &views) || views == nullptr) {
    ShowDatabaseError(scope_);
    return std::nullopt;
  }
  for (const tag_VIEWINFO& view : *views) {
    // A view matches when it has the name being edited or the name typed, and the first match
    // decides.
    if (view.VIEWNAME != startName_ && view.VIEWNAME != name) continue;
    const std::wstring question = tolmira::text::format(kChangeViewQuestion, view.VIEWNAME);
    const UINT flags = tolmira::ui::MB_YESNO | tolmira::ui::MB_ICONQUESTION;
    if (tolmira::ui::MessageBox(nullptr, question, MsgBoxCaption(flags), flags) != tolmira::ui::IDYES) {
      nameEdit_->setFocus();
      nameEdit_->selectAll();
      return std::nullopt;
    }
    return view.VIEWNAME;
  }
  // An empty string means no view matched, as opposed to nullopt for a failed read or a No answer.
  return std::wstring();
}

std::array<std::wstring, 3> CDlgNewCMView::LevelLabels() const {
  std::array<std::wstring, 3> labels;
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    const std::wstring entry = levels_[i]->currentText().toStdWString();
    // Maps "< Do not use >" to an empty label, so MakeRecord and LevelsRefusal see unused levels
    // as empty.
    if (entry != kDoNotUse) labels[i] = entry;
  }
  return labels;
}

bool CDlgNewCMView::CheckLevels() {
  const wchar_t* refusal = LevelsRefusal(LevelLabels());
  if (refusal != nullptr) ShowInvalidEntry(refusal, nullptr);
  return refusal == nullptr;
}

tag_VIEWINFO CDlgNewCMView::MakeRecord(const std::wstring& name) const {
  tag_VIEWINFO view;
  view.VIEWNAME = name;
  view.GROUPDSC = LevelLabels();
  // Adds one for each used level, so labels {"Site", "Room", ""} add 2.
  for (const std::wstring& label : view.GROUPDSC) view.LEVELS += label.empty() ? 0 : 1;
  view.PUBLIC = publicBox_->checkState() == Qt::Checked ? TRUE : FALSE;
  return view;
}

void CDlgNewCMView::accept() {
  const std::wstring name = nameEdit_->text().toStdWString();
  // Each refusal returns without closing the dialog so the entry can be corrected; the same holds
  // for a No answer, a bad level set and a failed store.
  if (name.empty()) return ShowInvalidEntry(kEnterEveryValueText, nameEdit_);
  if (!IsValidDbText(name)) return ShowInvalidEntry(kInvalidViewNameText, nameEdit_);
  const std::optional<std::wstring> replaced = ViewToReplace(name);
  if (!replaced) return;
  if (!CheckLevels()) return;
  const tag_VIEWINFO view = MakeRecord(name);
  IDatabaseComponent* database = scope_->Database();
  // replaced holds the stored name of the view being changed, or an empty string when none
  // matched.
  if (!database->SetView(database_, &*replaced, &view)) {
    const std::wstring error = *database->GetLastErrorText();
    // A duplicate-key failure is shown as the name-in-use text with the typed name; any other
    // error text is shown as it is.
    const bool taken = error.starts_with(kDuplicateKeyStart);
    return MsgBoxCString(taken ? tolmira::text::format(kNameInUseText, name) : error, nullptr, kBoxWarning);
  }
  // A new view becomes the current one; an edited view only triggers a refresh when the current
  // view has its new or old name.
  if (viewNode_ == nullptr) {
    if (!database->SetCurrentView(database_, &name)) return ShowDatabaseError(scope_);
  } else if (const std::optional<tag_VIEWINFO> current = scope_->GetCurrentViewInfo(false, viewNode_);
             current && (current->VIEWNAME == name || current->VIEWNAME == startName_)) {
    scope_->RefreshClientManager();
  }
  QDialog::accept();
}

}  // namespace quillane
