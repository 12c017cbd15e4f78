#pragma once
// CWinEx: the console's helper bound to the product's registry key and to
// an owner window for the messages it shows. Built on the stack by the
// operation that needs it.
#include <string>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/fs/paths/path_text.h"
#include "platform/fs/files/tree_ops.h"
#include "platform/registry/registry.h"

class QWidget;

namespace quillane {

class CWinEx {
 public:
  // `product` is the product name that messages name.
  explicit CWinEx(QWidget* owner, std::wstring product);
  virtual ~CWinEx() = default;
  CWinEx(const CWinEx&) = delete;
  CWinEx& operator=(const CWinEx&) = delete;

  // Values of SOFTWARE\Tolmira; `out` is changed only on success.
  bool GetRegString(std::wstring_view name, std::wstring& out) const;
  void SetRegString(std::wstring_view name, std::wstring_view text) const;
  bool GetRegDword(std::wstring_view name, DWORD& out) const;
  // HelpFilePath, empty when missing.
  std::wstring GetHelpFilePath();

  std::wstring MakeUniqueFileName(std::wstring_view folder, std::wstring_view extension,
                                  const wchar_t* second_extension, DWORD* counter, bool test_bare_name) const;

  // Connects the share; on failure shows the message of `message_id` (1249,
  // 1270 or 1271; any other id fails silently).
  bool ConnectShare(std::wstring share, std::wstring_view user, std::wstring_view password, UINT message_id);
  // Cancels a connection the console made; `share` loses one trailing
  // backslash.
  bool DisconnectShare(std::wstring& share, bool silent);

  bool GetLoggedOnUser(std::wstring& user, std::wstring& logon_domain, std::wstring& logon_server) const;
  BOOL IsDomainAdministrator(std::wstring& status, std::wstring& logon_domain) const;

  // Copies the source into the destination folder. `progress`, when given,
  // is called before each item and may abort the copy, which sets aborted.
  bool CopyFolderTree(QWidget* owner, const tolmira::fs::PathText& source,
                      const tolmira::fs::PathText& destination, const tolmira::fs::TreeProgress& progress = {});
  bool TestAndClearAborted();
  // Sets the attributes of the path and of everything below it to their
  // current attributes AND the mask.
  bool MaskAttributesInTree(const std::wstring& path, DWORD mask) const;

  std::wstring GetPackageOS(const tolmira::fs::PathText& path, std::wstring_view default_os) const;
  bool FindScriptLine(std::wstring_view prefix, const tolmira::fs::PathText& path, std::wstring& line) const;
  bool ReplaceFileLine(const tolmira::fs::PathText& path, std::wstring_view prefix, std::wstring_view new_line) const;

 private:
  void Warning(std::wstring_view text) const;
  void Error(std::wstring_view text) const;

  std::wstring key_path_;
  std::wstring help_file_path_;
  tolmira::registry::Root root_key_;
  bool aborted_ = false;
  QWidget* owner_;
  std::wstring product_;
};

}  // namespace quillane
