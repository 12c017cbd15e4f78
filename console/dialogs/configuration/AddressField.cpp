/*
 * Creates a named line edit for IPv4 addresses whose validator accepts partial input, from empty
 * up to four dotted octets of 0 to 255.
 */
#include "console/dialogs/configuration/AddressField.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace quillane {

QLineEdit* MakeAddressField(const char* name, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  static const QRegularExpression kOctets(
      R"(^((25[0-5]|2[0-4]\d|1\d\d|\d?\d)?\.){0,3}(25[0-5]|2[0-4]\d|1\d\d|\d?\d)?$)");
  field->setValidator(new QRegularExpressionValidator(kOctets, field));
  // Fifteen characters fit the longest address, 255.255.255.255.
  field->setMaxLength(15);
  return field;
}

}  // namespace quillane
