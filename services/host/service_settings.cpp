/*
 * Loads the host's switches and text values from four registry keys in the constructor, and ends
 * the process if any key is missing. Save writes them back, and both TakeLocalAddress and the
 * destructor call it. Switches are stored as TRUE or FALSE. A text value that did not fit its
 * field when read is never written back, so its stored value stays as it was.
 */
#include "services/host/service_settings.h"

#include <cstdio>
#include <cstdlib>

#include "common/service_config_names.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "services/pxeproxy/dhcp.h"

namespace {

using tolmira::registry::Key;

// ReadBool asks for at most this many characters, and any result other than ERROR_SUCCESS reads as
// false.
constexpr DWORD kBoolChars = 256;  // 255 characters and the terminator
constexpr std::size_t kRootPathChars = 260;
constexpr int kMissingKeyExitCode = 1;

constexpr const wchar_t* kEnabled = L"enabled";
constexpr const wchar_t* kLocalTftp = L"local tftp";
constexpr const wchar_t* kRemoteTftp = L"remote tftp";
constexpr const wchar_t* kThisIp = L"this ip";
constexpr const wchar_t* kIpInEffect = L"ip in effect";
constexpr const wchar_t* kBootPrompt = L"boot prompt";

const wchar_t* BoolText(bool value) { return value ? L"TRUE" : L"FALSE"; }

// The settings are read on the service's thread while the dispatcher runs
// on and the window's application lives on that thread's stack: the process
// ends without destroying its static objects under them (std::exit would,
// and Qt's with the application still alive), its output flushed.
[[noreturn]] void EndForMissingKey(const wchar_t* message) {
  tolmira::ui::MessageBox(nullptr, message, L"", tolmira::ui::MB_OK);
  std::fflush(nullptr);
  // quick_exit runs no static destructors and does not flush stdio streams, which is why the
  // fflush comes first.
  std::quick_exit(kMissingKeyExitCode);
}

}  // namespace

CServiceSettings::CServiceSettings(ProxyDatabase& proxyDatabase) {
  OpenKeys();
  m_dhcpEnabled = ReadBool(m_dhcpKey, kEnabled);
  m_localTftp = ReadBool(m_dhcpKey, kLocalTftp);
  ReadText(m_dhcpKey, kRemoteTftp, m_remoteTftp);
  ReadText(m_dhcpKey, kThisIp, m_thisIp);
  ReadText(m_dhcpKey, kIpInEffect, m_ipInEffect);
  ReadText(m_dhcpKey, kBootPrompt, m_bootPrompt);
  m_tftpEnabled = ReadBool(m_tftpKey, kEnabled);
  // The root path is derived and written only when TFTP is enabled; otherwise m_rootPath stays
  // empty.
  if (m_tftpEnabled) SetTftpRootPath(proxyDatabase);
  m_comEnabled = ReadBool(m_comKey, kEnabled);
}

CServiceSettings::~CServiceSettings() { Save(); }

void CServiceSettings::OpenKeys() {
  constexpr tolmira::registry::REGSAM kAllAccess = tolmira::registry::KEY_ALL_ACCESS;
  if (m_baseKey.open(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, kAllAccess) !=
      ERROR_SUCCESS) {
    EndForMissingKey(L"Error in registry settings, cannot open base key");
  }
  if (m_dhcpKey.open(m_baseKey, config_names::kProxySubkey, kAllAccess) != ERROR_SUCCESS) {
    EndForMissingKey(L"Error in dhcp registry settings");
  }
  if (m_tftpKey.open(m_baseKey, config_names::kTftpSubkey, kAllAccess) != ERROR_SUCCESS) {
    EndForMissingKey(L"Error in tftp registry settings");
  }
  if (m_comKey.open(m_baseKey, config_names::kClientCommsSubkey, kAllAccess) != ERROR_SUCCESS) {
    EndForMissingKey(L"Error in com registry settings");
  }
}

bool CServiceSettings::ReadBool(const Key& key, std::wstring_view name) {
  std::wstring value;
  if (key.query_string(name, value, kBoolChars) != ERROR_SUCCESS) return false;
  const std::wstring upper = tolmira::text::to_upper(value);
  return upper == L"TRUE" || upper == L"YES" || upper == L"Y";
}

void CServiceSettings::ReadText(const Key& key, std::wstring_view name, SettingText& field) {
  std::wstring value;
  const LONG result = key.query_string(name, value, static_cast<DWORD>(field.chars));
  // ERROR_MORE_DATA marks the field too long and leaves its text empty; any other failure also
  // gives empty text but keeps the field writable.
  field.tooLong = result == ERROR_MORE_DATA;
  field.text = result == ERROR_SUCCESS ? value : L"";
}

void CServiceSettings::WriteText(Key& key, std::wstring_view name, const SettingText& field) {
  if (!field.tooLong) key.set_string(name, field.text);
}

void CServiceSettings::SetTftpRootPath(ProxyDatabase& proxyDatabase) {
  const std::wstring master = RefreshedMasterRepositoryPath(proxyDatabase);
  // The folder is appended to the master path and the whole is cut to 260 characters, which can
  // drop part of the folder name.
  m_rootPath = (master + config_names::kTftpRootFolder).substr(0, kRootPathChars);
  m_tftpKey.set_string(config_names::kTftpRootPathValue, m_rootPath);
}

void CServiceSettings::TakeLocalAddress(std::wstring_view address) {
  // Cut to one less than the field size (31 characters for a 32-character field), which leaves
  // room for the terminator.
  const std::wstring text(address.substr(0, m_thisIp.chars - 1));
  m_dhcpKey.set_string(kThisIp, text);
  m_thisIp.text = text;
  m_thisIp.tooLong = false;
  m_ipInEffect.text = text;
  m_ipInEffect.tooLong = false;
  m_localTftp = true;
  Save();
}

void CServiceSettings::Save() {
  m_dhcpKey.set_string(kEnabled, BoolText(m_dhcpEnabled));
  m_tftpKey.set_string(kEnabled, BoolText(m_tftpEnabled));
  m_comKey.set_string(kEnabled, BoolText(m_comEnabled));
  m_dhcpKey.set_string(kLocalTftp, BoolText(m_localTftp));
  WriteText(m_dhcpKey, kRemoteTftp, m_remoteTftp);
  WriteText(m_dhcpKey, kIpInEffect, m_ipInEffect);
  WriteText(m_dhcpKey, kThisIp, m_thisIp);
  WriteText(m_dhcpKey, kBootPrompt, m_bootPrompt);
  // This write comes last, so it overrides the stored ip in effect: with this ip when TFTP is
  // local, otherwise with the remote TFTP address, unless the chosen field is too long.
  WriteText(m_dhcpKey, kIpInEffect, m_localTftp ? m_thisIp : m_remoteTftp);
}
