// The menu commands and double-click handlers whose dialogs and wizards
// belong to later parts of the console. Each is the one place its dialog is
// started from; until that dialog exists it does nothing.
//   - OnNewUpdate, OnNewDefaultConfiguration: the scope-pane command
//     handlers;
//   - RunDistributionWizardFor: the distribution wizard for a dropped package.
#include "console/scope/ComponentData.h"

void CComponentData::OnNewUpdate() {}
void CComponentData::OnNewDefaultConfiguration() {}
void CComponentData::RunDistributionWizardFor(const CNode*, CNode*) {}
