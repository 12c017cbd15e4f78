#pragma once
// Data objects: what the console and a snap-in hand each other for an item
// or a selection. The receiver asks for a payload in a clipboard format,
// registered process-wide by name.
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/mmc/global_memory.h"
#include "platform/mmc/stream.h"

using CLIPFORMAT = WORD;
using LPCWSTR = const wchar_t*;

// Storage media of a payload.
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_ISTREAM = 4;

// Aspects of a payload; only the content is used.
constexpr DWORD DVASPECT_CONTENT = 1;

struct DVTARGETDEVICE;

// Which payload is asked for. `lindex` is -1 (the whole payload).
struct FORMATETC {
  CLIPFORMAT cfFormat = 0;
  DVTARGETDEVICE* ptd = nullptr;
  DWORD dwAspect = DVASPECT_CONTENT;
  LONG lindex = -1;
  DWORD tymed = TYMED_HGLOBAL;
};

// Where a payload is. `tymed` says which member is used; `pUnkForRelease`,
// when set, owns the medium (ReleaseStgMedium releases it instead of
// freeing the medium).
struct STGMEDIUM {
  DWORD tymed = TYMED_NULL;
  HGLOBAL hGlobal = nullptr;
  IStream* pstm = nullptr;
  IUnknown* pUnkForRelease = nullptr;
};

// Frees what a medium holds (the block, or the stream's reference) and
// empties it.
void ReleaseStgMedium(STGMEDIUM* medium);

// Interfaces a data object may refuse (E_NOTIMPL); declared for the slots.
struct IEnumFORMATETC;
struct IAdviseSink;
struct IEnumSTATDATA;

constexpr IID IID_IDataObject = tolmira::com::make_guid("{D404F195-1A80-4B45-98BC-8FB1FB2BE535}");

struct IDataObject : IUnknown {
  // A payload in memory that the data object allocates and the caller frees
  // (ReleaseStgMedium). DV_E_FORMATETC for a format it does not give this way.
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  // A payload written into the caller's medium (a global block in
  // `medium->hGlobal`). DV_E_FORMATETC for a format it does not give this way.
  virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) = 0;
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) = 0;
  virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
  virtual HRESULT DUnadvise(DWORD connection) = 0;
  virtual HRESULT EnumDAdvise(IEnumSTATDATA** advises) = 0;

 protected:
  ~IDataObject() = default;
};
using LPDATAOBJECT = IDataObject*;

// RegisterClipboardFormat: the process-wide number of the format `name`
// (0xC000 and above), the same for every spelling of the name in any case;
// 0 for a null or empty name.
UINT RegisterClipboardFormat(LPCWSTR name);
