/*
 * Reads the console's own values back out of a data object by asking it to write a registered
 * format into a block of known size. ExtractFromDataObject makes the request, frees the block on
 * failure and optionally shows a warning. ExtractPointerValue builds on it for the pointer-sized
 * formats. ExtractNodePointer and ExtractDataObjectContainer reinterpret that value.
 */
#include "console/tree/DataObjectExtract.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "console/app/DebugOutput.h"
#include "console/controls/MessageBoxes.h"
#include "console/tree/DataObject.h"
#include "platform/mmc/mmc_types.h"
#include "platform/text/format.h"

namespace {

// What the warning says for a refusal of the data object.
std::wstring ExtractionFailureText(HRESULT hr, const IDataObject* dataObject) {
  // The known codes get a fixed sentence. Any other code gives a text naming the data object's
  // address in hex, not the code.
  switch (hr) {
    case DV_E_TYMED:
      return L"ExtractFromDataObject: Invalid tymed value.";
    case DV_E_DVASPECT:
      return L"ExtractFromDataObject: Invalid dwAspect value.";
    case E_OUTOFMEMORY:
      return L"ExtractFromDataObject: E_OUTOFMEMORY";
    case E_INVALIDARG:
      return L"ExtractFromDataObject: E_INVALIDARG";
    case DV_E_LINDEX:
      return L"ExtractFromDataObject: Invalid value for lindex; currently, only -1 is supported.";
    case E_UNEXPECTED:
      return L"ExtractFromDataObject: E_UNEXPECTED";
    case STG_E_MEDIUMFULL:
      return L"ExtractFromDataObject: The medium provided by the caller is not large enough to contain the data.";
    case OLE_E_NOTRUNNING:
      return L"ExtractFromDataObject: Object application is not running.";
    case DV_E_FORMATETC:
      return L"ExtractFromDataObject: Invalid value for pFormatetc.";
    default:
      return tolmira::text::format(L"ExtractFromDataObject: Unknown Error for Data Object: %x",
                                   reinterpret_cast<std::uintptr_t>(dataObject));
  }
}

// The pointer-sized value of the registered format `name`; 0 when the data
// object does not answer.
std::uintptr_t ExtractPointerValue(IDataObject* dataObject, const wchar_t* name, bool showErrors) {
  HGLOBAL block = nullptr;
  // Registering the name again returns the id CDataObject registered, so the request matches its
  // comparison.
  const auto format = static_cast<CLIPFORMAT>(RegisterClipboardFormat(name));
  // A block of pointer size, matching what CDataObject writes for these formats. A failure leaves
  // the value 0.
  if (FAILED(ExtractFromDataObject(dataObject, format, sizeof(std::uintptr_t), &block, showErrors))) return 0;
  std::uintptr_t value = 0;
  // The value stays 0 unless the block holds at least a full pointer.
  if (GlobalSize(block) >= sizeof value) {
    std::memcpy(&value, GlobalLock(block), sizeof value);
    GlobalUnlock(block);
  }
  // The block is freed here whether or not it was read.
  GlobalFree(block);
  return value;
}

}  // namespace

HRESULT ExtractFromDataObject(IDataObject* dataObject, CLIPFORMAT format, std::size_t size, HGLOBAL* block,
                              bool showErrors) {
  // *block is nulled before the data object is checked, so every failing path leaves it null.
  if (block == nullptr) return E_POINTER;
  *block = nullptr;
  // Returns before any block is made, so a null data object never produces a warning.
  if (dataObject == nullptr) return E_POINTER;
  STGMEDIUM medium;
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
  if (medium.hGlobal == nullptr) {
    DebugOutput(L"Memory allocation failed.\n");
    return E_OUTOFMEMORY;
  }
  FORMATETC request;
  request.cfFormat = format;
  request.ptd = nullptr;
  request.dwAspect = DVASPECT_CONTENT;
  request.lindex = -1;
  request.tymed = TYMED_HGLOBAL;
  // GetDataHere writes into the block made above rather than allocating one.
  const HRESULT hr = dataObject->GetDataHere(&request, &medium);
  if (SUCCEEDED(hr)) {
    *block = medium.hGlobal;
    return hr;
  }
  // On failure the block is freed here, and the warning appears only when showErrors is set.
  GlobalFree(medium.hGlobal);
  if (showErrors) quillane::MsgBoxText(ExtractionFailureText(hr, dataObject), nullptr, quillane::kBoxWarning);
  return hr;
}

CNode* ExtractNodePointer(IDataObject* dataObject, bool showErrors) {
  // A failed read gives 0, and cookie 0 (the static node) becomes a null pointer.
  const auto cookie = static_cast<MMC_COOKIE>(ExtractPointerValue(dataObject, CCF_NODE_POINTER, showErrors));
  if (IsSpecialCookie(cookie)) return nullptr;
  return reinterpret_cast<CNode*>(cookie);
}

CDataObject* ExtractDataObjectContainer(IDataObject* dataObject, bool showErrors) {
  // Likewise 0, and therefore null, when the data object does not answer the format.
  return reinterpret_cast<CDataObject*>(ExtractPointerValue(dataObject, CF_DATAOBJECT_CONTAINER, showErrors));
}
