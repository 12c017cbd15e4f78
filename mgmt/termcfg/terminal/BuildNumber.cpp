/*
 * Turns a build text into a number from its first four characters: "0426.1" gives 426, while "
 * 426" gives kUnreadableBuild.
 */
#include "mgmt/termcfg/terminal/BuildNumber.h"

#include "mgmt/termcfg/TextRules.h"

int BuildNumberOf(std::string_view buildText) {
  if (buildText.empty() || buildText.front() < '0' || buildText.front() > '9') return kUnreadableBuild;
  return LeadingDecimal(buildText.substr(0, 4));
}
