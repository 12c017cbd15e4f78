// The menu commands and double-click handlers whose dialogs and wizards
// belong to later parts of the console. Each is the one place its dialog is
// started from; until that dialog exists it does nothing, and the selection
// of a view answers IDCANCEL.
//   - RunWizardChooser: the wizard chooser CDlgRunWiz;
//   - OnNewGroup, OnNewClient, OnNewView, OnNewDefaultConfiguration: the
//     scope-pane command handlers;
//   - RunSelectViewDialog: CDlgSelectCMView, which names the chosen view;
#include "console/scope/ComponentData.h"

void CComponentData::RunWizardChooser() {}
void CComponentData::OnNewGroup() {}
void CComponentData::OnNewView() {}
void CComponentData::OnNewClient() {}
void CComponentData::OnNewDefaultConfiguration() {}
int CComponentData::RunSelectViewDialog(DbConnection*, std::wstring&) { return IDCANCEL; }
