// The database set-up wizard, run when the root is expanded while the
// console holds no database and from the "New Database" command.
#include "console/dbsetup/SheetDBWiz.h"
#include "console/scope/ComponentData.h"

void CComponentData::RunDatabaseWizard() {
  quillane::CSheetDBWiz wizard;
  wizard.RunWizard(this);
}
