#pragma once
// The service host's switches and addresses under
// HKEY_LOCAL_MACHINE\SOFTWARE\Tolmira: read when the host window is built,
// written back once the local address is known and when the window goes.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

class ProxyDatabase;

// A text value of the settings, held in a field of a fixed size. A stored
// value that does not fit is left as it is in the registry.
struct SettingText {
  explicit SettingText(std::size_t fieldChars) : chars(fieldChars) {}
  std::wstring text;
  std::size_t chars;      // the field's size, terminator included
  bool tooLong = false;   // the stored value did not fit: never written back
};

class CServiceSettings {
 public:
  // Opens the keys and reads every value; ends the process (exit code 1)
  // after a message box when a key is missing. When TFTP is enabled, the
  // TFTP root path is taken from the MASTER repository of the database that
  // `proxyDatabase` names and written at once.
  explicit CServiceSettings(ProxyDatabase& proxyDatabase);
  // Save, then the keys close.
  ~CServiceSettings();
  CServiceSettings(const CServiceSettings&) = delete;
  CServiceSettings& operator=(const CServiceSettings&) = delete;

  // Writes every value back, as REG_SZ; failures of single writes are not
  // reported.
  void Save();

  // The local address becomes this address and the address in effect,
  // with the TFTP server on this machine: `this ip` is written at once,
  // then everything is saved.
  void TakeLocalAddress(std::wstring_view address);

  // TRUE, YES or Y in any case is true; anything else, also a missing value,
  // is false.
  static bool ReadBool(const tolmira::registry::Key& key, std::wstring_view name);

  bool m_dhcpEnabled = false;
  bool m_localTftp = false;
  SettingText m_remoteTftp{32};
  SettingText m_thisIp{32};
  SettingText m_ipInEffect{32};
  SettingText m_bootPrompt{90};
  bool m_tftpEnabled = false;
  std::wstring m_rootPath;  // at most 260 characters
  bool m_comEnabled = false;

 private:
  void OpenKeys();
  void SetTftpRootPath(ProxyDatabase& proxyDatabase);
  static void ReadText(const tolmira::registry::Key& key, std::wstring_view name, SettingText& field);
  static void WriteText(tolmira::registry::Key& key, std::wstring_view name, const SettingText& field);

  tolmira::registry::Key m_baseKey;
  tolmira::registry::Key m_dhcpKey;
  tolmira::registry::Key m_tftpKey;
  tolmira::registry::Key m_comKey;
};

// The IPv4 address of this machine in host byte order: 0 and the address,
// or non-zero when none can be found. The interfaces are asked first (the
// host name of a Debian machine resolves to a loopback address); without a
// usable interface, the local end of a route to a fixed public address.
int GetLocalIPAddress(DWORD& address);
