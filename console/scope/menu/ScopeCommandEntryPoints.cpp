// The menu commands and double-click handlers whose dialogs and wizards
// belong to later parts of the console. Each is the one place its dialog is
// started from; until that dialog exists it does nothing.
//   - OnFindClients, OnNewPackage,
//     OnNewUpdate, OnNewReport, OnNewSubnet, OnNewIPRange, OnNewUser,
//     OnNewDefaultConfiguration, OnNewRepository, OnCategoryProperties,
//     OnArchiveLog, OnExportTables: the scope-pane command handlers;
//   - OnProperties: the properties of a node, by its type;
//   - RunViewWizard: the view wizard CSheetViewWiz;
//   - ShowHelpTopic: the help topics of the dialogs' Help buttons, which
//     come with the scope-pane command handlers.
#include "console/scope/ComponentData.h"

void CComponentData::OnNewPackage() {}
void CComponentData::OnNewUser() {}
void CComponentData::OnNewUpdate() {}
void CComponentData::OnCategoryProperties() {}
void CComponentData::OnNewReport() {}
void CComponentData::OnNewSubnet() {}
void CComponentData::OnFindClients(bool) {}
void CComponentData::OnProperties(CNode*) {}
void CComponentData::OnArchiveLog() {}
void CComponentData::OnNewDefaultConfiguration() {}
void CComponentData::OnExportTables() {}
void CComponentData::OnNewRepository() {}
void CComponentData::OnNewIPRange() {}
void CComponentData::RunViewWizard() {}
void CComponentData::ShowHelpTopic(const wchar_t*) {}
