#pragma once
// CSheetDefaultSW: the default client configuration wizard. A configuration
// gives the clients of a combination of three group values (a value, "any"
// or "none" at each level) a default image and an ordered list of software
// packages: one DEFIMAGE row and its DEFSWPKG rows, written only at Finish.
// Run without a node it creates a configuration; with a configuration node
// it edits that one.
//
// Pages, in order: CPageDefaultSW1 (360), CPageDefaultSW2 (361),
// CPageDefaultSW3 (362), CPageDefaultSW4 (363), CPageDefaultSW5 (364),
// CPageDefaultSW5A (377), CPageDefaultSW6 (365).
#include <array>
#include <list>
#include <string>
#include <string_view>

#include "dbserver/com/IDatabaseComponent.h"
#include "platform/ui/property_sheet.h"

class CComponentData;
class CNode;

namespace quillane {

inline constexpr int IDD_DEFSW_IMAGE = 360;
inline constexpr int IDD_DEFSW_PACKAGES = 361;
inline constexpr int IDD_DEFSW_GROUPS = 362;
inline constexpr int IDD_DEFSW_SMALL_FLASH = 363;
inline constexpr int IDD_DEFSW_OVERWRITE = 364;
inline constexpr int IDD_DEFSW_REMOTE = 377;
inline constexpr int IDD_DEFSW_SUMMARY = 365;

inline constexpr const wchar_t* kDefaultSWCaption = L"Default Client Configuration Wizard";
inline constexpr const wchar_t* kNoneText = L"< None >";

class CSheetDefaultSW : public tolmira::ui::PropertySheet {
 public:
  // `connectInfo` is the database node's record (its MASTER repository
  // path, user and plain password); `node` the configuration edited, or null.
  CSheetDefaultSW(DbConnection* db, const DBCONNECTINFO* connectInfo, CComponentData* data, CNode* node,
                  QWidget* parent = nullptr);

  // Each returns false after it has shown its failure.
  bool ReadImageInfo();
  bool FindSmallFlashClients(bool* any);
  bool FindMatchingConfigurations(bool* any);
  bool SaveConfiguration();

  // The database object; null (after the null-pointer message) without one.
  IDatabaseComponent* Database() const;
  // The configuration edited, null for a new one.
  const DEFIMAGEINFO* EditedConfiguration() const;
  // A group text as it is stored: "< Unassigned >" is empty, "< All >" "*".
  std::wstring StoredGroup(const std::wstring& shown) const;
  // The box text of a stored group value: the inverse of StoredGroup.
  std::wstring ShownGroup(const std::wstring& stored) const;

  DbConnection* m_pDatabase;
  DBCONNECTINFO m_connectInfo;
  std::wstring m_strImagePath;
  std::wstring m_strImageName;
  std::list<std::wstring> m_packages;
  std::array<std::wstring, 3> m_groups;
  std::array<std::wstring, 4> m_labels;
  std::wstring m_strImageOS;
  std::wstring m_strAll = L"< All >";
  std::wstring m_strUnassigned = L"< Unassigned >";
  bool m_bOverwrite = false;
  int m_nImageSize = 0;
  DEFIMAGEINFO m_image;
  std::list<CLIENTINFO>* m_pSmallFlashClients = nullptr;
  std::list<DEFIMAGEINFO>* m_pMatches = nullptr;
  int m_nOverwriteBackPage = IDD_DEFSW_GROUPS;
  int m_nSummaryBackPage = IDD_DEFSW_REMOTE;
  int m_nRemoteBackPage = IDD_DEFSW_GROUPS;
  CNode* m_pNode;
  CComponentData* m_pData;
};

// The boxes select the first entry that begins with a stored value, in any
// case of letters.
bool BeginsWithNoCase(std::wstring_view text, std::wstring_view prefix);

// The sheet of a page, or null.
CSheetDefaultSW* DefaultSWSheet(const tolmira::ui::PropertyPage& page);

}  // namespace quillane
