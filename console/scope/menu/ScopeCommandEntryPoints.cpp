// The menu commands whose wizard belongs to a later part of the console.
// Each is the one place its wizard is started from; until the wizard exists
// it does nothing.
//   - OnNewUpdate: the software distribution wizard;
//   - RunDistributionWizardFor: the distribution wizard for a dropped package.
#include "console/scope/ComponentData.h"

void CComponentData::OnNewUpdate() {}
void CComponentData::RunDistributionWizardFor(const CNode*, CNode*) {}
