#pragma once
// The refusal of a field that the dialogs of views and groups share: an
// information box under the caption "Invalid Entry", the focus then on the
// field with its text selected.
#include <string>

class QLineEdit;

namespace quillane {

inline constexpr const wchar_t* kEnterEveryValueText = L"Please enter a value for each edit box.";
inline constexpr const wchar_t* kInvalidViewNameText =
    L"View names must contain more than just spaces and cannot use the following characters: ' |";

void ShowInvalidEntry(const std::wstring& text, QLineEdit* field);
// The warning box, then the focus on the field.
void RefuseField(const std::wstring& text, QLineEdit* field);

}  // namespace quillane
