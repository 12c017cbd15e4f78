#pragma once
// The IP-address control of the configuration dialogs: a line edit that
// accepts up to four dotted octets of 0 to 255.
class QLineEdit;
class QWidget;

namespace quillane {

QLineEdit* MakeAddressField(const char* name, QWidget* parent);

}  // namespace quillane
