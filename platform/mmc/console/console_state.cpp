// The console-wide calls: header, image lists, views, messages, verbs,
// control bar and help.
#include <algorithm>
#include <cstring>

#include "platform/com/task_memory.h"
#include "platform/mmc/console/console_state.h"

namespace tolmira::mmc::console {
namespace {

// A null pointer becomes empty text, so MessageBox and SetStatusText accept null strings.
std::wstring text_of(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

}  // namespace

// Both image lists live as long as the state, so the query methods always hand out the same two
// objects. The root is entered under kRootItem with cookie 0, so the static node can be found
// before the snap-in inserts anything. New ids start after the root.
ConsoleState::ConsoleState()
    : scope_images_(new ImageList), result_images_(new ImageList) {
  ScopeItem root;
  root.id = kRootItem;
  root.cookie = 0;
  scope_items_.emplace(kRootItem, root);
}

ConsoleState::~ConsoleState() = default;

void* ConsoleState::find_interface(REFIID riid) {
  // Queries for IUnknown go through IConsole2, so each of them yields the same pointer; an unknown
  // interface yields null.
  if (riid == IID_IUnknown || riid == IID_IConsole || riid == IID_IConsole2) return static_cast<IConsole2*>(this);
  if (riid == IID_IConsoleNameSpace || riid == IID_IConsoleNameSpace2) return static_cast<IConsoleNameSpace2*>(this);
  if (riid == IID_IResultData) return static_cast<IResultData*>(this);
  if (riid == IID_IHeaderCtrl || riid == IID_IHeaderCtrl2) return static_cast<IHeaderCtrl2*>(this);
  if (riid == IID_IConsoleVerb) return static_cast<IConsoleVerb*>(this);
  if (riid == IID_IControlbar) return static_cast<IControlbar*>(this);
  if (riid == IID_IDisplayHelp) return static_cast<IDisplayHelp*>(this);
  return nullptr;
}

HRESULT ConsoleState::SetHeader(IHeaderCtrl* header) {
  called("IConsole::SetHeader");
  // Only the raw pointer is kept, with no AddRef, so the header's lifetime stays with the snap-in.
  header_ = header;
  return S_OK;
}

HRESULT ConsoleState::QueryScopeImageList(IImageList** images) {
  called("IConsole::QueryScopeImageList");
  if (images == nullptr) return E_POINTER;
  *images = ComRef<ImageList>::share(scope_images_.get()).detach();
  return S_OK;
}

HRESULT ConsoleState::QueryResultImageList(IImageList** images) {
  called("IConsole::QueryResultImageList");
  if (images == nullptr) return E_POINTER;
  *images = ComRef<ImageList>::share(result_images_.get()).detach();
  return S_OK;
}

HRESULT ConsoleState::UpdateAllViews(IDataObject* data_object, LPARAM data, LONG_PTR hint) {
  called("IConsole::UpdateAllViews");
  // Without an owner nothing is notified, but the call still succeeds.
  if (owner_ != nullptr) owner_->update_views(data_object, data, hint);
  return S_OK;
}

int ConsoleState::answer_message(const MessageShown& message) {
  // Protected and virtual, so a subclass can answer instead. With neither an override nor an
  // answerer set, the button is IDOK.
  return message_box_answerer_ ? message_box_answerer_(message) : IDOK;
}

HRESULT ConsoleState::MessageBox(LPCWSTR text, LPCWSTR title, UINT style, int* result) {
  called("IConsole::MessageBox");
  const int answer = answer_message(MessageShown{text_of(text), text_of(title), style});
  // The result pointer is optional; the message is answered either way.
  if (result) *result = answer;
  return S_OK;
}

HRESULT ConsoleState::QueryConsoleVerb(IConsoleVerb** verbs) {
  called("IConsole::QueryConsoleVerb");
  if (verbs == nullptr) return E_POINTER;
  // This same object answers IConsoleVerb, so the verb calls land on it. The AddRef is the
  // reference that the caller releases.
  AddRef();
  *verbs = this;
  return S_OK;
}

HRESULT ConsoleState::SelectScopeItem(HSCOPEITEM item) {
  called("IConsole::SelectScopeItem");
  // Only ids present in the scope tree are accepted. The request is recorded in order; nothing
  // here changes what is shown.
  if (scope(item) == nullptr) return E_INVALIDARG;
  scope_selections_.push_back(item);
  return S_OK;
}

HRESULT ConsoleState::GetMainWindow(tolmira::window::HWND* window) {
  called("IConsole::GetMainWindow");
  if (window == nullptr) return E_POINTER;
  *window = nullptr;  // no window: dialogs have no owner
  return S_OK;
}

HRESULT ConsoleState::Expand(HSCOPEITEM item, BOOL expand) {
  called("IConsole2::Expand");
  // Collapsing sends nothing and only checks that the item exists. Expanding goes through
  // expand_once.
  if (!expand) return scope(item) ? S_OK : E_INVALIDARG;
  return expand_once(item);
}

HRESULT ConsoleState::SetStatusText(LPOLESTR text) {
  called("IConsole2::SetStatusText");
  status_text_ = text_of(text);
  return S_OK;
}

bool ConsoleState::verb_state(MMC_CONSOLE_VERB verb, MMC_BUTTON_STATE state) const {
  auto found = verb_states_.find(verb);
  // The bits accumulate per verb: with ENABLED and HIDDEN both set, asking for either one gives
  // true. A verb that was never set gives false.
  return found != verb_states_.end() && (found->second & state) != 0;
}

void ConsoleState::reset_verbs() {
  verb_states_.clear();
  default_verb_ = MMC_VERB_NONE;
}

HRESULT ConsoleState::GetVerbState(MMC_CONSOLE_VERB verb, MMC_BUTTON_STATE state, BOOL* value) {
  called("IConsoleVerb::GetVerbState");
  if (value == nullptr) return E_POINTER;
  *value = verb_state(verb, state) ? 1 : 0;
  return S_OK;
}

HRESULT ConsoleState::SetVerbState(MMC_CONSOLE_VERB verb, MMC_BUTTON_STATE state, BOOL value) {
  called("IConsoleVerb::SetVerbState");
  if (verb == MMC_VERB_NONE) return E_INVALIDARG;
  // operator[] creates a zero entry for a new verb. Setting ENABLED to TRUE then gives bits =
  // ENABLED, and a later FALSE clears only that bit, leaving any others.
  UINT& bits = verb_states_[verb];
  bits = value ? (bits | state) : (bits & ~static_cast<UINT>(state));
  return S_OK;
}

HRESULT ConsoleState::SetDefaultVerb(MMC_CONSOLE_VERB verb) {
  called("IConsoleVerb::SetDefaultVerb");
  // The value is stored without a check, so MMC_VERB_NONE is kept as well.
  default_verb_ = verb;
  return S_OK;
}

HRESULT ConsoleState::GetDefaultVerb(MMC_CONSOLE_VERB* verb) {
  called("IConsoleVerb::GetDefaultVerb");
  if (verb == nullptr) return E_POINTER;
  *verb = default_verb_;
  return S_OK;
}

HRESULT ConsoleState::Create(MMC_CONTROL_TYPE type, IExtendControlbar* extension, IUnknown** control) {
  called("IControlbar::Create");
  // *control is cleared before the type check, so an E_NOTIMPL answer also leaves it null.
  if (control == nullptr || extension == nullptr) return E_INVALIDARG;
  *control = nullptr;
  if (type != TOOLBAR) return E_NOTIMPL;
  // toolbars_ keeps one reference; the detached one is the caller's.
  ComRef<Toolbar> toolbar(new Toolbar(extension));
  toolbars_.push_back(toolbar);
  *control = static_cast<IToolbar*>(toolbar.detach());
  return S_OK;
}

Toolbar* ConsoleState::own_toolbar(IUnknown* control) const {
  for (const auto& toolbar : toolbars_) {
    // The control is compared with each toolbar's IToolbar pointer converted to IUnknown, which is
    // the pointer Create handed out. Only toolbars made here therefore match.
    if (static_cast<IUnknown*>(static_cast<IToolbar*>(toolbar.get())) == control) return toolbar.get();
  }
  return nullptr;
}

HRESULT ConsoleState::Attach(MMC_CONTROL_TYPE type, IUnknown* control) {
  called("IControlbar::Attach");
  const Toolbar* toolbar = own_toolbar(control);
  if (type != TOOLBAR || toolbar == nullptr) return E_INVALIDARG;
  // Attaching a toolbar twice leaves one entry.
  if (!is_attached(*toolbar)) attached_.push_back(toolbar);
  return S_OK;
}

HRESULT ConsoleState::Detach(IUnknown* control) {
  called("IControlbar::Detach");
  const Toolbar* toolbar = own_toolbar(control);
  if (toolbar == nullptr) return E_INVALIDARG;
  // Detaching a toolbar that is not attached still succeeds.
  std::erase(attached_, toolbar);
  return S_OK;
}

bool ConsoleState::is_attached(const Toolbar& toolbar) const {
  return std::find(attached_.begin(), attached_.end(), &toolbar) != attached_.end();
}

HRESULT ConsoleState::ShowTopic(LPOLESTR topic) {
  called("IDisplayHelp::ShowTopic");
  if (topic == nullptr) return E_INVALIDARG;
  // The topic is copied and then freed with CoTaskMemFree, so the state takes ownership of the
  // snap-in's string.
  help_topics_.emplace_back(topic);
  CoTaskMemFree(topic);
  if (help_viewer_) help_viewer_(help_topics_.back());
  return S_OK;
}

}  // namespace tolmira::mmc::console
