/*
 * Keeps every window of the process in one table keyed by a growing id, and uses that id as the
 * window's handle. The free functions look up a window's shared Receiver under the table mutex,
 * then act on it outside that mutex. Sending takes the receiver's lock and checks alive before
 * calling the handler. destroy() clears alive and then takes the same lock, so once it returns no
 * handler is running or will start.
 */
#include "platform/window/window.h"

#include <map>
#include <mutex>

#include "platform/text/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/receiver.h"

namespace tolmira::window {

namespace {

// Every window of the process, by id; ids grow, so the map is oldest first.
struct ReceiverTable {
  std::mutex mutex;
  std::map<std::uintptr_t, std::shared_ptr<Receiver>> windows;
  std::uintptr_t next_id = 1;
};

ReceiverTable& table() {
  // Never destroyed: windows may still be destroyed while the process exits.
  static auto* const instance = new ReceiverTable;
  return *instance;
}

std::uintptr_t id_of(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

}  // namespace

// Returns a copy of the shared pointer, so the receiver outlives its table entry while a caller
// still uses it.
std::shared_ptr<Receiver> find_receiver(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  ReceiverTable& t = table();
  std::lock_guard lock(t.mutex);
  const auto it = t.windows.find(id_of(hwnd));
  return it == t.windows.end() ? nullptr : it->second;
}

LRESULT deliver(const std::shared_ptr<Receiver>& receiver, HWND hwnd, UINT message,
                WPARAM wparam, LPARAM lparam) {
  std::lock_guard lock(receiver->lock);
  // alive is read under the lock, so a sender that found the window just before destroy() erased
  // it answers 0 instead of calling the handler.
  if (!receiver->alive.load()) return 0;
  return receiver->proc(hwnd, message, wparam, lparam);
}

Window::Window(std::wstring_view title, WindowProc proc, MessageLoop* loop)
    : receiver_(std::make_shared<Receiver>(std::wstring(title), std::move(proc),
                                           loop != nullptr ? loop->queue_ : nullptr)) {
  ReceiverTable& t = table();
  std::lock_guard lock(t.mutex);
  // Ids start at 1 and only grow, so a handle is never null and never names a later window.
  const std::uintptr_t id = t.next_id++;
  handle_ = reinterpret_cast<HWND>(id);
  t.windows.emplace(id, receiver_);
}

Window::~Window() { destroy(); }

void Window::destroy() {
  if (!receiver_) return;
  {
    ReceiverTable& t = table();
    std::lock_guard lock(t.mutex);
    // Erasing first makes new lookups fail before the receiver is marked dead.
    t.windows.erase(id_of(handle_));
  }
  receiver_->alive.store(false);
  if (receiver_->queue) receiver_->queue->forget_window(handle_);
  // Wait for a handler that another thread is running (the lock is
  // recursive, so a handler that destroys its own window goes on at once).
  { std::lock_guard wait_for_handler(receiver_->lock); }
  // A null receiver_ makes later destroy() calls, the destructor's included, return at once.
  receiver_.reset();
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto receiver = find_receiver(hwnd);
  return receiver ? deliver(receiver, hwnd, message, wparam, lparam) : 0;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto receiver = find_receiver(hwnd);
  if (!receiver || !receiver->queue) return FALSE;
  return receiver->queue->post({hwnd, message, wparam, lparam}) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hwnd) { return find_receiver(hwnd) ? TRUE : FALSE; }

std::wstring GetWindowText(HWND hwnd) {
  const auto receiver = find_receiver(hwnd);
  if (!receiver) return {};
  // Titles are read and written under the table mutex, the same one FindWindow holds while
  // comparing them.
  std::lock_guard lock(table().mutex);
  return receiver->title;
}

BOOL SetWindowText(HWND hwnd, std::wstring_view title) {
  const auto receiver = find_receiver(hwnd);
  if (!receiver) return FALSE;
  std::lock_guard lock(table().mutex);
  receiver->title = std::wstring(title);
  return TRUE;
}

HWND FindWindow(std::wstring_view title) {
  ReceiverTable& t = table();
  std::lock_guard lock(t.mutex);
  // Walks from the highest id down, so of equal titles the newest window wins.
  for (auto it = t.windows.rbegin(); it != t.windows.rend(); ++it) {
    if (text::iequals(it->second->title, title)) return reinterpret_cast<HWND>(it->first);
  }
  return nullptr;
}

void EnumWindows(const std::function<bool(HWND)>& callback) {
  std::vector<HWND> handles;
  {
    ReceiverTable& t = table();
    std::lock_guard lock(t.mutex);
    handles.reserve(t.windows.size());
    for (const auto& entry : t.windows) handles.push_back(reinterpret_cast<HWND>(entry.first));
  }
  // The callback runs without the table mutex, so it may create, destroy or look up windows; a
  // handle destroyed meanwhile is still passed to it.
  for (HWND hwnd : handles) {
    if (!callback(hwnd)) return;
  }
}

}  // namespace tolmira::window
