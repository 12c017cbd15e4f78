#pragma once
// The software distribution wizard's dialog ids, control ids, choices and
// the texts its pages share.
#include <string_view>

#include "platform/base/win_types.h"

namespace quillane::distribution {

// Pages, in sheet order.
inline constexpr int IDD_SWDISTWIZ1 = 338;  // category
inline constexpr int IDD_SWDISTWIZ2 = 340;  // package
inline constexpr int IDD_SWDISTWIZ3 = 342;  // client group tree
inline constexpr int IDD_SWDISTWIZ3A = 367;  // configurable image registry
inline constexpr int IDD_SWDISTWIZ4 = 344;  // clients
inline constexpr int IDD_SWDISTWIZ4A = 368;  // remote repositories
inline constexpr int IDD_SWDISTWIZ5 = 348;  // ICA settings of the image
inline constexpr int IDD_SWDISTWIZ6 = 349;  // RDP settings of the image
inline constexpr int IDD_SWDISTWIZ7 = 350;  // network settings of the image
inline constexpr int IDD_SWDISTWIZ8 = 346;  // when
inline constexpr int IDD_SWDISTWIZ9 = 351;  // summary and Create

// Controls.
inline constexpr int IDC_PAGE_TEXT = 309;
inline constexpr int IDC_ITEM_LIST = 341;
inline constexpr int IDC_GROUP_TREE = 339;
inline constexpr int IDC_STATUS_TEXT = 359;
inline constexpr int IDC_PROGRESS = 267;
inline constexpr int IDC_NOTE = 306;
inline constexpr int IDC_DATE_PICKER = 283;
inline constexpr int IDC_TIME_PICKER = 284;

// Settings choices of the ICA, RDP and network pages (also their radio
// buttons' ids).
inline constexpr int kDistributeImageSettings = 284;
inline constexpr int kPreserveClientSettings = 260;
inline constexpr int kDistributeCategorySettings = 285;

// When the update runs (the when page's radio buttons' ids).
inline constexpr int kWhenNow = 321;
inline constexpr int kWhenAtDate = 322;
inline constexpr int kWhenNextBoot = 324;

// The start modes of the sheet.
inline constexpr int kFullMode = 0;
inline constexpr int kDropMode = 1;

// The sheet's caption (string 159).
inline constexpr const wchar_t* kWizardCaption = L"Wizard";
// Light yellow of the notes.
inline constexpr int kNoteRed = 255, kNoteGreen = 255, kNoteBlue = 221;

inline constexpr const wchar_t* kRegistryReadText = L"An error occurred while attempting to read the registry.";
// The category of the packages the wizard makes for itself.
inline constexpr const wchar_t* kHiddenCategory = L"Hidden";
inline constexpr const wchar_t* kInactivePackageText = L"Inactive software packages cannot be distributed.";
inline constexpr const wchar_t* kNoRemoteListText =
    L"%s could not retrieve a required list of remote software repositories for the selected clients.  Please be "
    L"sure you have at least one subnet in the Configuration Manager.";
// The repository every other one copies its packages from.
inline constexpr std::wstring_view kMasterRepository = L"MASTER";
// The settings categories (strings 611, 606 and 612).
inline constexpr const wchar_t* kICASettingsCategory = L"ICA Settings";
inline constexpr const wchar_t* kRDPSettingsCategory = L"RDP Settings";
inline constexpr const wchar_t* kNetworkSettingsCategory = L"Network Settings";

}  // namespace quillane::distribution
