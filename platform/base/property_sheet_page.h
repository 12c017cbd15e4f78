#pragma once
// A page of a property sheet, made and shown by the dialog layer
// (platform/ui/property_sheet.h) and passed through the console's
// interfaces as a handle.
struct PropertySheetPageHandle;
using HPROPSHEETPAGE = PropertySheetPageHandle*;
