#include "console/tree/DataObjectExtract.h"

#include <cstring>

#include "console/tree/DataObject.h"
#include "platform/mmc/mmc_types.h"

namespace {

// The pointer-sized value of `format`, asked for with GetDataHere into a
// block of the caller's; 0 when the data object does not answer.
std::uintptr_t ExtractPointerValue(IDataObject* dataObject, const wchar_t* format) {
  if (dataObject == nullptr) return 0;
  FORMATETC request;
  request.cfFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormat(format));
  STGMEDIUM medium;
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof(std::uintptr_t));
  if (medium.hGlobal == nullptr) return 0;
  std::uintptr_t value = 0;
  if (SUCCEEDED(dataObject->GetDataHere(&request, &medium)) && GlobalSize(medium.hGlobal) >= sizeof value) {
    std::memcpy(&value, GlobalLock(medium.hGlobal), sizeof value);
    GlobalUnlock(medium.hGlobal);
  }
  ReleaseStgMedium(&medium);
  return value;
}

}  // namespace

CNode* ExtractNodePointer(IDataObject* dataObject) {
  const auto cookie = static_cast<MMC_COOKIE>(ExtractPointerValue(dataObject, CCF_NODE_POINTER));
  if (IsSpecialCookie(cookie)) return nullptr;
  return reinterpret_cast<CNode*>(cookie);
}

CDataObject* ExtractDataObjectContainer(IDataObject* dataObject) {
  return reinterpret_cast<CDataObject*>(ExtractPointerValue(dataObject, CF_DATAOBJECT_CONTAINER));
}
