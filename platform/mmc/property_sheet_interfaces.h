#pragma once
// The properties verb: the console asks the component data (for a scope
// item) or the component (for result items) for the pages of the item and
// shows them in one sheet. A snap-in with pages includes this beside mmc.h.
// Slots are the declaration order, after IUnknown's three.
#include "platform/base/property_sheet_page.h"
#include "platform/mmc/mmc.h"

constexpr IID IID_IPropertySheetCallback = tolmira::com::make_guid("{7D0C8E61-3B52-4E9A-9F1D-2C6B5A8E4F03}");
constexpr IID IID_IExtendPropertySheet = tolmira::com::make_guid("{C2E5A4D7-6F18-4B3C-8E29-5D7A1B9F0E64}");

// What the console hands IExtendPropertySheet::CreatePropertyPages.
struct IPropertySheetCallback : IUnknown {
  // Adds a page to the sheet being made; the console owns it from then on.
  // E_INVALIDARG for a null page.
  virtual HRESULT AddPage(HPROPSHEETPAGE page) = 0;

 protected:
  ~IPropertySheetCallback() = default;
};

struct IExtendPropertySheet : IUnknown {
  // Adds the pages of the item of `data_object` through `callback`.
  virtual HRESULT CreatePropertyPages(IPropertySheetCallback* callback, IDataObject* data_object) = 0;
  // S_OK when the item of `data_object` has pages.
  virtual HRESULT QueryPagesFor(IDataObject* data_object) = 0;

 protected:
  ~IExtendPropertySheet() = default;
};
