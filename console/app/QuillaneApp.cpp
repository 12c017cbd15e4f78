/*
 * Holds COM initialisation for the library's lifetime and the reference scheme of the shared
 * database object. AttachDatabaseObject creates the object and its second pointer on first use and
 * otherwise adds a reference. ReleaseDatabaseObject takes one reference away and frees both
 * pointers once only the creation reference is left. A failed creation or query shows a message
 * box with an empty caption.
 */
#include "console/app/QuillaneApp.h"

#include "console/app/InterfaceHelpers.h"
#include "platform/com/activation/activation.h"
#include "platform/com/activation/apartment.h"
#include "platform/ui/message_box.h"

namespace {

constexpr const wchar_t* kFailedToLoadText = L"Failed to load DB snap in";
constexpr const wchar_t* kFailedToOpenText = L"Failed to open DB snap in";

// The box names no caption of its own.
void ShowFailure(const wchar_t* text) { tolmira::ui::MessageBox(nullptr, text, L"", tolmira::ui::MB_OK); }

}  // namespace

void CQuillaneApp::InitInstance() {
  // ExitInstance calls CoUninitialize only when this call succeeded, so the two calls stay
  // balanced.
  m_comInitialized = SUCCEEDED(CoInitialize(nullptr));
}

void CQuillaneApp::ExitInstance() {
  if (m_comInitialized) CoUninitialize();
  m_comInitialized = false;
}

HRESULT CQuillaneApp::CreateDatabaseObject() {
  void* object = nullptr;
  const HRESULT hr = CoCreateInstance(CLSID_Component, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabaseComponent, &object);
  m_pDatabaseObject = static_cast<IDatabaseComponent*>(object);
  return hr;
}

HRESULT CQuillaneApp::QueryDatabaseInterface() {
  m_pDatabase = nullptr;
  if (m_pDatabaseObject == nullptr) return E_POINTER;
  void* object = nullptr;
  const HRESULT hr = m_pDatabaseObject->QueryInterface(IID_IDatabaseComponent, &object);
  m_pDatabase = static_cast<IDatabaseComponent*>(object);
  return hr;
}

HRESULT CQuillaneApp::AttachDatabaseObject() {
  if (m_pDatabase != nullptr) {
    m_pDatabase->AddRef();
    return S_OK;
  }
  HRESULT hr = CreateDatabaseObject();
  if (FAILED(hr) || m_pDatabaseObject == nullptr) {
    m_pDatabaseObject = nullptr;
    ShowFailure(kFailedToLoadText);
    return FAILED(hr) ? hr : E_POINTER;
  }
  hr = QueryDatabaseInterface();
  if (FAILED(hr) || m_pDatabase == nullptr) {
    m_pDatabase = nullptr;
    SafeReleaseInterface(&m_pDatabaseObject);
    ShowFailure(kFailedToOpenText);
    return FAILED(hr) ? hr : E_POINTER;
  }
  return S_OK;
}

void CQuillaneApp::ReleaseDatabaseObject() {
  if (m_pDatabase == nullptr) return;
  // Release returns the count that remains, and 1 means only the creation reference is left. With
  // two instances the count is 3: the first release leaves 2 and keeps both pointers, and the
  // second leaves 1 and frees both.
  if (m_pDatabase->Release() == 1) {
    SafeReleaseInterface(&m_pDatabaseObject);
    m_pDatabase = nullptr;
  }
}

CQuillaneApp& GetQuillaneApp() {
  static CQuillaneApp app;
  return app;
}
