// The operations the expansion dispatch and the rebuilds call, whose work
// belongs to later parts of the console:
//   - RunDatabaseWizard: the database set-up wizard.
// Until those parts fill them, they do nothing.
#include "console/scope/ComponentData.h"

void CComponentData::RunDatabaseWizard() {}
