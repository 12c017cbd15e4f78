#pragma once
// The IP address control of the console's dialogs: a line edit that takes
// only a dotted address of four numbers 0 to 255. A blank field reads as
// 0.0.0.0, and a missing number as 0.
#include <QLineEdit>

#include "console/dialogs/NetSettingsLine.h"

namespace quillane {

class IPAddressField : public QLineEdit {
 public:
  explicit IPAddressField(QWidget* parent = nullptr);

  void SetAddress(const Octets& octets);
  Octets GetAddress() const;
};

}  // namespace quillane
