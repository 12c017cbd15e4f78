// The view wizard, run from the view dialogs' wizard button and from the
// scope pane's view commands.
#include "console/scope/ComponentData.h"
#include "console/wizards/views/SheetViewWiz.h"

void CComponentData::RunViewWizard() {
  quillane::CSheetViewWiz wizard(this, nullptr);
  wizard.DoModal();
}
