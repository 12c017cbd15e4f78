// The menu commands and double-click handlers whose dialogs and wizards
// belong to later parts of the console. Each is the one place its dialog is
// started from; until that dialog exists it does nothing, and the selection
// of a view answers IDCANCEL.
//   - RunWizardChooser: the wizard chooser CDlgRunWiz;
//   - OnNewGroup, OnNewClient, OnFindClients, OnNewView, OnNewPackage,
//     OnNewReport, OnNewSubnet, OnNewIPRange, OnNewUser,
//     OnNewDefaultConfiguration, OnNewRepository, OnCategoryProperties,
//     OnArchiveLog, OnExportTables: the scope-pane command handlers;
//   - OnProperties: the properties of a node, by its type;
//   - RunSelectViewDialog: CDlgSelectCMView, which names the chosen view;
//   - RunViewWizard: the view wizard CSheetViewWiz.
#include "console/scope/ComponentData.h"

void CComponentData::RunWizardChooser() {}
void CComponentData::OnNewGroup() {}
void CComponentData::OnNewPackage() {}
void CComponentData::OnNewUser() {}
void CComponentData::OnNewView() {}
void CComponentData::OnCategoryProperties() {}
void CComponentData::OnNewReport() {}
void CComponentData::OnNewSubnet() {}
void CComponentData::OnFindClients(bool) {}
void CComponentData::OnProperties(CNode*) {}
void CComponentData::OnNewClient() {}
void CComponentData::OnArchiveLog() {}
void CComponentData::OnNewDefaultConfiguration() {}
void CComponentData::OnExportTables() {}
void CComponentData::OnNewRepository() {}
void CComponentData::OnNewIPRange() {}
int CComponentData::RunSelectViewDialog(DbConnection*, std::wstring&) { return IDCANCEL; }
void CComponentData::RunViewWizard() {}
