/*
 * Shows one check box for each audit-log category and stores their states in the LOGOPTIONS
 * record. The kCategories table drives all three steps. The constructor builds the grouped boxes
 * in the table's order, and OnInitDialog sets each box from the column its entry points to. OnOK
 * builds a fresh record from the boxes in the same order and writes it, with no follow-up command.
 */
#include "console/dialogs/preferences/DlgLogging.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"

namespace quillane {

namespace {

// Pairs a group title, box text and object name with a member pointer to the LOGOPTIONSINFO column
// the box stands for.
struct Category {
  const char* group;
  const char* text;
  const char* name;
  BOOL LOGOPTIONSINFO::*column;
};

// The check boxes in the order shown, group by group.
constexpr std::array<Category, kLogCategoryCount> kCategories = {{
    {"Client Manager", "&Client Discovery", "clientDiscovery", &LOGOPTIONSINFO::CLNTDISC},
    {"Client Manager", "&Manually Added Clients", "manuallyAddedClients", &LOGOPTIONSINFO::CLNTMANADD},
    {"Client Manager", "Client &Group Changes", "clientGroupChanges", &LOGOPTIONSINFO::CLNTMGRGRPS},
    {"Client Manager", "Client &Deletion", "clientDeletion", &LOGOPTIONSINFO::CLNTDEL},
    {"Software Manager", "&Software Package Changes", "softwarePackageChanges", &LOGOPTIONSINFO::SWPKGREG},
    {"Software Manager", "Software &Package Status Changes", "softwarePackageStatusChanges",
     &LOGOPTIONSINFO::SWPKGSTAT},
    {"Software Manager", "Soft&ware Category Status Changes", "softwareCategoryStatusChanges",
     &LOGOPTIONSINFO::SWCATSTAT},
    {"Update Manager", "Scheduled &Updates", "scheduledUpdates", &LOGOPTIONSINFO::SCHEDUPD},
    {"Update Manager", "Update C&hanges", "updateChanges", &LOGOPTIONSINFO::MODUPD},
    {"Update Manager", "Update S&tatus Changes", "updateStatusChanges", &LOGOPTIONSINFO::UPDSTATUS},
    {"Report Manager", "Log &Archiving", "logArchiving", &LOGOPTIONSINFO::LOGARCH},
    {"Report Manager", "Log Con&figuration", "logConfiguration", &LOGOPTIONSINFO::LOGCONFIG},
    {"Configuration Manager", "Su&bnet Changes", "subnetChanges", &LOGOPTIONSINFO::SUBNET},
    {"Configuration Manager", "Use&r Permission Changes", "userPermissionChanges", &LOGOPTIONSINFO::USERPERMISS},
    {"Configuration Manager", "Pr&eference Changes", "preferenceChanges", &LOGOPTIONSINFO::PARAMETERS},
}};

}  // namespace

CDlgLogging::CDlgLogging(DbConnection* database, CComponentData* componentData, QWidget* parent)
    : CConsoleDialog(IDD_LOGGING, "logging", tr("Logging Options"), componentData, kLoggingHelpTopic, parent),
      m_pDatabaseHandle(database) {
  // A null handle is reported here, before the dialog shows, with the parent as owner;
  // OnInitDialog then returns false without a second message.
  if (database == nullptr) MsgBoxText(kNullPointerText, parent, kBoxError);
  if (componentData != nullptr) m_pDatabase = componentData->Database();

  auto* intro = new QLabel(tr("Please select which activities you would like to have logged."), this);
  intro->setObjectName("intro");
  auto* groups = new QGridLayout;
  QGroupBox* group = nullptr;
  QVBoxLayout* boxes = nullptr;
  // A new group box starts whenever an entry's group differs from the previous entry's group. Each
  // group's entries must therefore stay adjacent in kCategories, or that group would appear twice.
  for (std::size_t i = 0; i < kCategories.size(); ++i) {
    if (group == nullptr || group->title() != tr(kCategories[i].group)) {
      group = new QGroupBox(tr(kCategories[i].group), this);
      boxes = new QVBoxLayout(group);
      // count() taken before adding gives the group's index, laid out two per row: indices 0 to 4
      // go to cells (0,0), (0,1), (1,0), (1,1) and (2,0).
      const int index = groups->count();
      groups->addWidget(group, index / 2, index % 2);
    }
    m_boxes[i] = new QCheckBox(tr(kCategories[i].text), group);
    m_boxes[i]->setObjectName(kCategories[i].name);
    boxes->addWidget(m_boxes[i]);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(groups);
  AddButtonRow(layout);
}

bool CDlgLogging::OnInitDialog() {
  // A missing handle was reported when the dialog was made.
  if (m_pDatabaseHandle == nullptr) return false;
  if (m_pDatabase == nullptr) {
    MsgBoxText(kNullPointerText, this, kBoxError);
    return false;
  }
  LOGOPTIONSINFO options;
  if (!m_pDatabase->GetLogOptions(m_pDatabaseHandle, &options)) {
    MsgBoxCString(*m_pDatabase->GetLastErrorText(), this, kBoxWarning);
    return false;
  }
  // Any nonzero stored value checks the box.
  for (std::size_t i = 0; i < kCategories.size(); ++i) m_boxes[i]->setChecked(options.*kCategories[i].column != FALSE);
  return true;
}

void CDlgLogging::OnOK() {
  LOGOPTIONSINFO options;
  // m_boxes[i] was created from kCategories[i], so each box writes exactly the column it was read
  // from.
  for (std::size_t i = 0; i < kCategories.size(); ++i) options.*kCategories[i].column = m_boxes[i]->isChecked();
  // Unlike the parameter dialogs, no RefreshParameters command is queued; a refused write shows
  // the last error and keeps the dialog open.
  if (!m_pDatabase->SetLogOptions(m_pDatabaseHandle, &options)) {
    MsgBoxCString(*m_pDatabase->GetLastErrorText(), this, kBoxWarning);
    return;
  }
  accept();
}

}  // namespace quillane
