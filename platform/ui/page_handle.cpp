/*
 * Converts between a page pointer and its opaque handle by reinterpreting the pointer; destroying
 * a handle deletes the page behind it.
 */
#include "platform/ui/page_handle.h"

#include "platform/ui/property_sheet.h"

namespace tolmira::ui {

HPROPSHEETPAGE CreatePropertySheetPage(PropertyPage* page) { return reinterpret_cast<HPROPSHEETPAGE>(page); }

PropertyPage* PageOfHandle(HPROPSHEETPAGE page) { return reinterpret_cast<PropertyPage*>(page); }

void DestroyPropertySheetPage(HPROPSHEETPAGE page) { delete PageOfHandle(page); }

}  // namespace tolmira::ui
