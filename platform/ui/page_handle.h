#pragma once
// A page as the handle that a snap-in hands the console for its properties
// verb, and back. The sheet the page is added to owns it; a page never
// added is destroyed with DestroyPropertySheetPage.
#include "platform/base/property_sheet_page.h"

namespace tolmira::ui {

class PropertyPage;

HPROPSHEETPAGE CreatePropertySheetPage(PropertyPage* page);
PropertyPage* PageOfHandle(HPROPSHEETPAGE page);
void DestroyPropertySheetPage(HPROPSHEETPAGE page);

}  // namespace tolmira::ui
