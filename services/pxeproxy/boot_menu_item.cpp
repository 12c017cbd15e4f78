/*
 * Builds the two built-in menus. The image item carries the boot name cut to 259 characters, the
 * most a fileName may hold.
 */
#include "services/pxeproxy/boot_menu_item.h"

BootMenu BuildLocalBootMenu() {
  return {{kLocalBootType, L"Local Boot", L""}, {kImageBootType, L"Placeholder", L"placeholder"}};
}

BootMenu BuildImageBootMenu(std::wstring_view bootName) {
  return {{kImageBootType, L"Tolmira PXE", std::wstring(bootName.substr(0, kMenuFileChars - 1))},
          {kImagePlaceholderType, L"Placeholder", L"placeholder"}};
}
