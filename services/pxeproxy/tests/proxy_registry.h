#pragma once
// The PXE proxy's registry key in a test's private platform root.
#include <string>

#include "platform/registry/registry.h"
#include "services/pxeproxy/proxy_settings.h"

namespace dhcp_test {

inline tolmira::registry::Key ProxyKey() {
  tolmira::registry::Key key;
  key.create(tolmira::registry::HKEY_LOCAL_MACHINE, ProxyKeyPath());
  return key;
}

// Adds one "Boot Menu" subkey with its three values.
inline void AddMenuItem(const std::wstring& name, const std::wstring& text, const std::wstring& type,
                        const std::wstring& file) {
  tolmira::registry::Key item;
  item.create(ProxyKey(), std::wstring(kBootMenuKey) + L"\\" + name);
  item.set_string(L"menu text", text);
  item.set_string(L"server type", type);
  item.set_string(L"filename", file);
}

}  // namespace dhcp_test
