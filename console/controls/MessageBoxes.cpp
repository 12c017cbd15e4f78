/*
 * Builds the console's message boxes on the platform MessageBox. Every text source (a string id, a
 * wide string, or a string formatted with the product name) ends in MsgBoxText. MsgBoxText sets
 * the caption from the flags and clears the button bits. MsgBoxYesNo is the only box with two
 * buttons and an answer.
 */
#include "console/controls/MessageBoxes.h"

#include "console/controls/ConsoleStrings.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"

namespace quillane {

namespace {

// Only the low four bits are cleared, so icon bits such as kBoxWarning (0x30) pass through.
constexpr UINT kButtonBits = 0xF;

}  // namespace

std::wstring ProductCaption(UINT captionId) {
  return tolmira::text::format(LoadConsoleString(captionId), LoadConsoleString(IDS_PRODUCT_NAME));
}

std::wstring MsgBoxCaption(UINT flags) {
  // The whole flags value is compared. For example, 0x31 (warning plus a button bit) gets the
  // Error caption.
  if (flags == kBoxWarning) return ProductCaption(IDS_CAPTION_WARNING);
  if (flags == kBoxInformation) return ProductCaption(IDS_CAPTION_INFORMATION);
  return ProductCaption(IDS_CAPTION_ERROR);
}

void MsgBoxText(std::wstring_view text, QWidget* owner, UINT flags) {
  // Every console box has the one OK button, whatever button bits the flags carry.
  tolmira::ui::MessageBox(owner, text, MsgBoxCaption(flags), flags & ~kButtonBits);
}

void MsgBoxResource(UINT stringId, QWidget* owner, UINT flags) {
  MsgBoxText(LoadConsoleString(stringId), owner, flags);
}

void MsgBoxCString(const std::wstring& text, QWidget* owner, UINT flags) { MsgBoxText(text, owner, flags); }

void MsgBoxResourceProduct(UINT stringId, QWidget* owner, UINT flags) {
  MsgBoxText(tolmira::text::format(LoadConsoleString(stringId), LoadConsoleString(IDS_PRODUCT_NAME)), owner, flags);
}

bool MsgBoxYesNo(std::wstring_view text, QWidget* owner) {
  constexpr UINT type = tolmira::ui::MB_YESNO | tolmira::ui::MB_ICONQUESTION;
  // The caption comes from the platform helper for this type, not from MsgBoxCaption.
  const std::wstring caption = tolmira::ui::MessageBoxCaption(LoadConsoleString(IDS_PRODUCT_NAME), type);
  return tolmira::ui::MessageBox(owner, text, caption, type) == tolmira::ui::IDYES;
}

}  // namespace quillane
