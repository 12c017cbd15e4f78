#pragma once
// The console's message boxes: one OK button, a caption made of the product
// name and the kind of box.
#include <string>
#include <string_view>

#include "platform/base/win_types.h"

class QWidget;

namespace quillane {

inline constexpr UINT kBoxError = 0x10;
inline constexpr UINT kBoxWarning = 0x30;
inline constexpr UINT kBoxInformation = 0x40;

// "<product> Warning" for flags exactly 0x30, "<product> Information" for
// exactly 0x40, "<product> Error" for any other flags.
std::wstring MsgBoxCaption(UINT flags);
// The product name with a caption text (a "%s" format) of the string table.
std::wstring ProductCaption(UINT captionId);

void MsgBoxResource(UINT stringId, QWidget* owner, UINT flags);
void MsgBoxCString(const std::wstring& text, QWidget* owner, UINT flags);
void MsgBoxText(std::wstring_view text, QWidget* owner, UINT flags);
// The string (a "%s" format) formatted with the product name.
void MsgBoxResourceProduct(UINT stringId, QWidget* owner, UINT flags);
// A question with Yes and No and the question icon, under the product name;
// true for Yes.
bool MsgBoxYesNo(std::wstring_view text, QWidget* owner);

}  // namespace quillane
