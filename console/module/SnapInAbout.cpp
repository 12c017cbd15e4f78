/*
 * Answers the console's ISnapinAbout questions. The three texts are read from the library's
 * version record and copied into COM task memory, with S_FALSE when a read fails. The folder
 * bitmaps are loaded once per object, while the icon is loaded afresh on each call. The
 * constructor's ModuleLock and the destructor's ModuleUnlock keep the library's lock count raised
 * while an about object lives.
 */
#include "console/module/SnapInAbout.h"

#include <string>

#include "console/app/InterfaceHelpers.h"
#include "console/app/SnapinIds.h"
#include "console/app/SnapinPictures.h"
#include "console/util/files/FileVersionText.h"
#include "platform/text/format.h"

namespace {

// String 103.
constexpr const wchar_t* kSnapinDescription =
    L"Enables network administrators to control and upgrade networked client devices.";
// String 109.
constexpr const wchar_t* kSnapinNotice =
    L"This snap-in manages the terminals, software packages and updates of one or more Tolmira databases.";

// A text of the library's version record, handed out; S_FALSE when `read`
// finds none.
HRESULT HandOut(bool (*read)(std::wstring&), LPOLESTR* out) {
  std::wstring text;
  // When `read` fails, `out` keeps whatever the caller set and no task memory is allocated.
  if (!read(text)) return S_FALSE;
  return CopyStringToCoTaskMem(text, out);
}

// Wraps GetFileVersionText in the exact signature that HandOut's function pointer takes.
bool ReadVersionText(std::wstring& text) { return quillane::GetFileVersionText(text); }

}  // namespace

// Small and small-open come from the same bitmap id but are two separate loads, so the handles
// differ and the destructor deletes each exactly once.
CSnapInAbout::CSnapInAbout()
    : m_hSmallImageOpen(LoadSnapinBitmap(IDB_SMALL_FOLDER)),
      m_hSmallImage(LoadSnapinBitmap(IDB_SMALL_FOLDER)),
      m_hLargeImage(LoadSnapinBitmap(IDB_LARGE_FOLDER)) {
  ModuleLock();
}

CSnapInAbout::~CSnapInAbout() {
  DeleteObject(m_hSmallImageOpen);
  DeleteObject(m_hSmallImage);
  DeleteObject(m_hLargeImage);
  ModuleUnlock();
}

void* CSnapInAbout::find_interface(REFIID riid) {
  if (riid == IID_IUnknown || riid == IID_ISnapinAbout) return static_cast<ISnapinAbout*>(this);
  return nullptr;
}

HRESULT CSnapInAbout::GetSnapinDescription(LPOLESTR* description) {
  std::wstring version;
  std::wstring legal;
  // The legal text is read only when the version text was found, and no output is written unless
  // both are present.
  if (!quillane::GetFileVersionText(version) || !quillane::GetModuleLegalText(legal)) return S_FALSE;
  return CopyStringToCoTaskMem(
      tolmira::text::format(L"%s %s %s %s", kSnapinDescription, kProductName, version, legal) + L"  " + kSnapinNotice,
      description);
}

HRESULT CSnapInAbout::GetProvider(LPOLESTR* provider) { return HandOut(quillane::GetModuleCompany, provider); }

HRESULT CSnapInAbout::GetSnapinVersion(LPOLESTR* version) { return HandOut(ReadVersionText, version); }

HRESULT CSnapInAbout::GetSnapinImage(HICON* icon) {
  // Unlike the text getters, this one checks its out pointer before writing through it.
  if (icon == nullptr) return E_POINTER;
  *icon = LoadSnapinIcon(IDI_SNAPIN);
  return *icon == nullptr ? E_FAIL : S_OK;
}

HRESULT CSnapInAbout::GetStaticFolderImage(HBITMAP* smallImage, HBITMAP* smallOpenImage, HBITMAP* largeImage,
                                           COLORREF* mask) {
  if (smallImage != nullptr) *smallImage = m_hSmallImage;
  if (smallOpenImage != nullptr) *smallOpenImage = m_hSmallImageOpen;
  if (largeImage != nullptr) *largeImage = m_hLargeImage;
  if (mask != nullptr) *mask = kSnapinMaskColour;
  return S_OK;
}
