// The menu commands and double-click handlers whose dialogs and wizards
// belong to later parts of the console. Each is the one place its dialog is
// started from; until that dialog exists it does nothing, and the selection
// of a view answers IDCANCEL.
//   - RunWizardChooser: the wizard chooser CDlgRunWiz;
//   - OnNewGroup, OnNewClient, OnFindClients, OnNewView, OnNewSubnet,
//     OnNewIPRange, OnNewUser, OnNewDefaultConfiguration, OnNewRepository:
//     the scope-pane command handlers;
//   - RunSelectViewDialog: CDlgSelectCMView, which names the chosen view;
#include "console/scope/ComponentData.h"

void CComponentData::RunWizardChooser() {}
void CComponentData::OnNewGroup() {}
void CComponentData::OnNewUser() {}
void CComponentData::OnNewView() {}
void CComponentData::OnNewSubnet() {}
void CComponentData::OnFindClients(bool) {}
void CComponentData::OnNewClient() {}
void CComponentData::OnNewDefaultConfiguration() {}
void CComponentData::OnNewRepository() {}
void CComponentData::OnNewIPRange() {}
int CComponentData::RunSelectViewDialog(DbConnection*, std::wstring&) { return IDCANCEL; }
