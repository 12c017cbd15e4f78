/*
 * Line edit for IPv4 addresses. A regular-expression validator keeps the text a dotted address of
 * up to four numbers from 0 to 255. SetAddress writes the octets as text, and GetAddress splits
 * the text on dots.
 */
#include "console/dialogs/IPAddressField.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>

namespace quillane {

IPAddressField::IPAddressField(QWidget* parent) : QLineEdit(parent) {
  // Each octet is optional and 0–255 without leading zeros, so partial text such as "10." or
  // "1..2" passes while typing.
  const QString octet = QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])?");
  const QRegularExpression address(QStringLiteral("^%1(\\.%1(\\.%1(\\.%1)?)?)?$").arg(octet));
  setValidator(new QRegularExpressionValidator(address, this));
  setPlaceholderText(QStringLiteral("   .   .   ."));
}

void IPAddressField::SetAddress(const Octets& octets) {
  setText(QString::fromStdWString(AddressText(octets)));
}

Octets IPAddressField::GetAddress() const {
  Octets octets{};
  const QStringList parts = text().split(QLatin1Char('.'));
  // Missing or empty parts read as 0: "10.0" gives {10,0,0,0}, and an empty field gives all zeros.
  for (int i = 0; i < 4 && i < parts.size(); ++i) octets[static_cast<std::size_t>(i)] = parts[i].toInt();
  return octets;
}

}  // namespace quillane
