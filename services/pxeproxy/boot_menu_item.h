#pragma once
// One item of a PXE boot menu, and the menus built in.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Server type 0 is the PXE local-boot item (the client boots from its disk);
// for any other type the proxy answers boot-server requests with the file
// "<file name>.<layer>".
struct BootMenuItem {
  std::uint16_t serverType = 0;
  std::wstring menuText;  // at most 79 characters
  std::wstring fileName;  // at most 259 characters
  bool operator==(const BootMenuItem&) const = default;
};

// A menu: its items in the order they are sent.
using BootMenu = std::vector<BootMenuItem>;

inline constexpr std::uint16_t kLocalBootType = 0;
inline constexpr std::uint16_t kImageBootType = 42424;
inline constexpr std::uint16_t kImagePlaceholderType = 33333;
inline constexpr std::size_t kMenuTextChars = 80;
inline constexpr std::size_t kMenuFileChars = 260;

// Local Boot (type 0) and a placeholder (type 42424).
BootMenu BuildLocalBootMenu();
// The image item (type 42424, "Tolmira PXE", the boot name) and a
// placeholder (type 33333).
BootMenu BuildImageBootMenu(std::wstring_view bootName);
