// The three entry points of the user browser library. A browser handle is
// the picked account, held until CloseUserBrowser.
#include <QApplication>
#include <cstring>
#include <memory>
#include <string>

#include "tools/netui2/AccountList.h"
#include "tools/netui2/UserBrowserDialog.h"
#include "tools/netui2/netui2.h"

namespace {

// What a browser handle holds: the picked account, and the domain read when the dialog closed.
struct Browser {
  netui2::Account account;
  std::wstring domain;
};

// Copies a text with its terminator into the buffer at `offset`; null when
// it does not fit.
const wchar_t* PlaceText(char* buffer, std::size_t size, std::size_t& offset, const std::wstring& text) {
  // The byte count includes the terminator.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // Rounds offset up to a multiple of wchar_t's alignment; for example, with 4-byte alignment 13
  // becomes 16.
  offset = (offset + alignof(wchar_t) - 1) / alignof(wchar_t) * alignof(wchar_t);
  if (offset + bytes > size) return nullptr;
  std::memcpy(buffer + offset, text.c_str(), bytes);
  const auto* placed = reinterpret_cast<const wchar_t*>(buffer + offset);
  offset += bytes;
  return placed;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* OpenUserBrowser(USERBROWSER_REQUEST* request) {
  // Without a Qt application no dialog can be shown, so the call returns null and leaves request
  // unchanged.
  if (request == nullptr || QApplication::instance() == nullptr) return nullptr;
  const QString title = request->title != nullptr ? QString::fromWCharArray(request->title) : QString();
  netui2::UserBrowserDialog dialog(title, netui2::ReadAccounts(), QApplication::activeWindow());
  // exec blocks until the dialog closes.
  dialog.exec();
  const std::optional<netui2::Account> picked = dialog.Picked();
  if (!picked) {
    // cancelled is set only here; the early null return above leaves it alone.
    request->cancelled = 1;
    return nullptr;
  }
  // The caller owns this handle until CloseUserBrowser deletes it.
  return new Browser{*picked, netui2::AccountDomain()};
}

extern "C" __attribute__((visibility("default"))) int EnumUserBrowserSelection(void* browser, void* buffer,
                                                                               std::uint32_t size) {
  if (browser == nullptr || buffer == nullptr || size < sizeof(USERBROWSER_SELECTION)) return 0;
  const auto* picked = static_cast<const Browser*>(browser);
  auto* bytes = static_cast<char*>(buffer);
  USERBROWSER_SELECTION selection{};
  selection.size = sizeof(selection);
  selection.kind = picked->account.group ? kUserBrowserGroup : kUserBrowserUser;
  // The texts follow the header in this order: full name, account name, domain, each aligned.
  std::size_t offset = sizeof(selection);
  selection.fullName = PlaceText(bytes, size, offset, picked->account.fullName);
  selection.accountName = PlaceText(bytes, size, offset, picked->account.name);
  selection.domainName = PlaceText(bytes, size, offset, picked->domain);
  if (selection.fullName == nullptr || selection.accountName == nullptr || selection.domainName == nullptr) return 0;
  // The header is written only after all three texts fit. When one does not fit, 0 is returned,
  // though the texts placed before it are already in the buffer.
  std::memcpy(bytes, &selection, sizeof(selection));
  return 1;
}

extern "C" __attribute__((visibility("default"))) int CloseUserBrowser(void* browser) {
  // Deleting null does nothing, so closing a null handle also returns 1.
  delete static_cast<Browser*>(browser);
  return 1;
}
