// The console-wide calls: header, image lists, views, messages, verbs,
// control bar and help.
#include <algorithm>
#include <cstring>

#include "platform/com/task_memory.h"
#include "platform/mmc/testing/recording_console.h"

namespace tolmira::mmc::testing {
namespace {

// Null text is recorded as an empty string, so MessageBox and SetStatusText accept null.
std::wstring text_of(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

}  // namespace

// The static node exists from the start as kRootItem with cookie 0, so lookups of it succeed
// before the snap-in inserts anything; new scope ids then start at kRootItem + 1.
RecordingConsole::RecordingConsole()
    : scope_images_(new RecordingImageList), result_images_(new RecordingImageList) {
  ScopeItem root;
  root.id = kRootItem;
  root.cookie = 0;
  scope_items_.emplace(kRootItem, root);
}

RecordingConsole::~RecordingConsole() = default;

// IID_IUnknown, IID_IConsole and IID_IConsole2 all answer with the IConsole2 base, and each pair
// below likewise shares one base; any other IID gives null.
void* RecordingConsole::find_interface(REFIID riid) {
  if (riid == IID_IUnknown || riid == IID_IConsole || riid == IID_IConsole2) return static_cast<IConsole2*>(this);
  if (riid == IID_IConsoleNameSpace || riid == IID_IConsoleNameSpace2) return static_cast<IConsoleNameSpace2*>(this);
  if (riid == IID_IResultData) return static_cast<IResultData*>(this);
  if (riid == IID_IHeaderCtrl || riid == IID_IHeaderCtrl2) return static_cast<IHeaderCtrl2*>(this);
  if (riid == IID_IConsoleVerb) return static_cast<IConsoleVerb*>(this);
  if (riid == IID_IControlbar) return static_cast<IControlbar*>(this);
  if (riid == IID_IDisplayHelp) return static_cast<IDisplayHelp*>(this);
  return nullptr;
}

// Counts whole-string matches in calls_, so the name must be exact, e.g. "IConsole::MessageBox".
int RecordingConsole::count(const std::string& call) const {
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

HRESULT RecordingConsole::SetHeader(IHeaderCtrl* header) {
  record("IConsole::SetHeader");
  header_ = header;
  return S_OK;
}

// Every call hands out the same list the test reads through scope_images(), so images the snap-in
// adds show up there.
HRESULT RecordingConsole::QueryScopeImageList(IImageList** images) {
  record("IConsole::QueryScopeImageList");
  if (images == nullptr) return E_POINTER;
  *images = ComRef<RecordingImageList>::share(scope_images_.get()).detach();
  return S_OK;
}

HRESULT RecordingConsole::QueryResultImageList(IImageList** images) {
  record("IConsole::QueryResultImageList");
  if (images == nullptr) return E_POINTER;
  *images = ComRef<RecordingImageList>::share(result_images_.get()).detach();
  return S_OK;
}

HRESULT RecordingConsole::UpdateAllViews(IDataObject* /*data_object*/, LPARAM data, LONG_PTR hint) {
  record("IConsole::UpdateAllViews");
  view_updates_.emplace_back(data, hint);
  return S_OK;
}

HRESULT RecordingConsole::MessageBox(LPCWSTR text, LPCWSTR title, UINT style, int* result) {
  record("IConsole::MessageBox");
  messages_.push_back(MessageShown{text_of(text), text_of(title), style});
  // The message is stored before answering so the answerer gets messages_.back(); a set answerer
  // wins over the fixed answer, and a null result just drops the answer.
  const int answer = message_box_answerer_ ? message_box_answerer_(messages_.back()) : message_box_answer_;
  if (result) *result = answer;
  return S_OK;
}

HRESULT RecordingConsole::QueryConsoleVerb(IConsoleVerb** verbs) {
  record("IConsole::QueryConsoleVerb");
  if (verbs == nullptr) return E_POINTER;
  // The console itself is the verb object; the added reference is the one the caller releases.
  AddRef();
  *verbs = this;
  return S_OK;
}

HRESULT RecordingConsole::SelectScopeItem(HSCOPEITEM item) {
  record("IConsole::SelectScopeItem");
  // An unknown item fails and is left out of scope_selections_, though the call still counts in
  // calls_.
  if (scope(item) == nullptr) return E_INVALIDARG;
  scope_selections_.push_back(item);
  return S_OK;
}

HRESULT RecordingConsole::GetMainWindow(tolmira::window::HWND* window) {
  record("IConsole::GetMainWindow");
  if (window == nullptr) return E_POINTER;
  *window = nullptr;  // no window: dialogs have no owner
  return S_OK;
}

HRESULT RecordingConsole::Expand(HSCOPEITEM item, BOOL expand) {
  record("IConsole2::Expand");
  // Collapsing only checks that the item exists; expanding goes to expand_once.
  if (!expand) return scope(item) ? S_OK : E_INVALIDARG;
  return expand_once(item);
}

HRESULT RecordingConsole::SetStatusText(LPOLESTR text) {
  record("IConsole2::SetStatusText");
  status_text_ = text_of(text);
  return S_OK;
}

bool RecordingConsole::verb_state(MMC_CONSOLE_VERB verb, MMC_BUTTON_STATE state) const {
  auto found = verb_states_.find(verb);
  // A verb never set reads FALSE for every state.
  return found != verb_states_.end() && (found->second & state) != 0;
}

void RecordingConsole::reset_verbs() {
  verb_states_.clear();
  default_verb_ = MMC_VERB_NONE;
}

HRESULT RecordingConsole::GetVerbState(MMC_CONSOLE_VERB verb, MMC_BUTTON_STATE state, BOOL* value) {
  record("IConsoleVerb::GetVerbState");
  if (value == nullptr) return E_POINTER;
  *value = verb_state(verb, state) ? 1 : 0;
  return S_OK;
}

HRESULT RecordingConsole::SetVerbState(MMC_CONSOLE_VERB verb, MMC_BUTTON_STATE state, BOOL value) {
  record("IConsoleVerb::SetVerbState");
  if (verb == MMC_VERB_NONE) return E_INVALIDARG;
  // operator[] starts a new verb at 0; for example, ENABLED then HIDDEN set TRUE leave bits 0x05,
  // and ENABLED set FALSE then leaves 0x04.
  UINT& bits = verb_states_[verb];
  bits = value ? (bits | state) : (bits & ~static_cast<UINT>(state));
  return S_OK;
}

HRESULT RecordingConsole::SetDefaultVerb(MMC_CONSOLE_VERB verb) {
  record("IConsoleVerb::SetDefaultVerb");
  // Any verb is taken, MMC_VERB_NONE included.
  default_verb_ = verb;
  return S_OK;
}

HRESULT RecordingConsole::GetDefaultVerb(MMC_CONSOLE_VERB* verb) {
  record("IConsoleVerb::GetDefaultVerb");
  if (verb == nullptr) return E_POINTER;
  *verb = default_verb_;
  return S_OK;
}

HRESULT RecordingConsole::Create(MMC_CONTROL_TYPE type, IExtendControlbar* extension, IUnknown** control) {
  record("IControlbar::Create");
  // Bad arguments fail first; the result is then nulled before the type check, so a non-toolbar
  // request leaves it null.
  if (control == nullptr || extension == nullptr) return E_INVALIDARG;
  *control = nullptr;
  if (type != TOOLBAR) return E_NOTIMPL;
  ComRef<RecordingToolbar> toolbar(new RecordingToolbar(extension));
  // The toolbar stays listed in toolbars_ for tests and reaches the caller as an IToolbar pointer,
  // the form own_toolbar compares against.
  toolbars_.push_back(toolbar);
  *control = static_cast<IToolbar*>(toolbar.detach());
  return S_OK;
}

RecordingToolbar* RecordingConsole::own_toolbar(IUnknown* control) const {
  for (const auto& toolbar : toolbars_) {
    // Only pointers that Create handed out match, since the comparison takes the same
    // IToolbar-to-IUnknown path.
    if (static_cast<IUnknown*>(static_cast<IToolbar*>(toolbar.get())) == control) return toolbar.get();
  }
  return nullptr;
}

HRESULT RecordingConsole::Attach(MMC_CONTROL_TYPE type, IUnknown* control) {
  record("IControlbar::Attach");
  const RecordingToolbar* toolbar = own_toolbar(control);
  if (type != TOOLBAR || toolbar == nullptr) return E_INVALIDARG;
  // A second Attach of the same toolbar is ignored, so attached_ holds it once.
  if (!is_attached(*toolbar)) attached_.push_back(toolbar);
  return S_OK;
}

HRESULT RecordingConsole::Detach(IUnknown* control) {
  record("IControlbar::Detach");
  const RecordingToolbar* toolbar = own_toolbar(control);
  if (toolbar == nullptr) return E_INVALIDARG;
  // Detaching a toolbar that is not attached still succeeds.
  std::erase(attached_, toolbar);
  return S_OK;
}

bool RecordingConsole::is_attached(const RecordingToolbar& toolbar) const {
  return std::find(attached_.begin(), attached_.end(), &toolbar) != attached_.end();
}

HRESULT RecordingConsole::ShowTopic(LPOLESTR topic) {
  record("IDisplayHelp::ShowTopic");
  if (topic == nullptr) return E_INVALIDARG;
  help_topics_.emplace_back(topic);
  // The topic is copied and then freed here, so the caller must pass task memory and must not free
  // it afterwards.
  CoTaskMemFree(topic);
  return S_OK;
}

}  // namespace tolmira::mmc::testing
