#pragma once
// The configuration names that the deliverables share: registry keys and
// values, file names, INI sections and keys, paths on terminals. They are the
// entries of the configuration-name table; each keeps its index in the
// comment, and entries that no routine reads hold their places. The database
// login's two entries are only the defaults of its settings
// (services/common/service_database_login.h), never used directly as the login.

namespace config_names {

// 0: root key of the service settings (HKLM)
inline constexpr const wchar_t* kServiceRootKey = L"SOFTWARE\\Tolmira";
// 1: subkey of the PXE proxy's settings
inline constexpr const wchar_t* kProxySubkey = L"DHCP proxy";
// 2: subkey of the TFTP server's settings
inline constexpr const wchar_t* kTftpSubkey = L"TFTP server";
// 3: subkey of the client-communications settings
inline constexpr const wchar_t* kClientCommsSubkey = L"Client Communications";
// 4: value naming the importer's configuration file
inline constexpr const wchar_t* kImportConfigurationValue = L"Import Configuration";
// 5: installation subkey
inline constexpr const wchar_t* kInstallSubkey = L"Install";
// 6: repository directory value
inline constexpr const wchar_t* kRepositoryDirectoryValue = L"Software Repository Directory";
// 7: product word; default database user
inline constexpr const wchar_t* kDefaultDatabaseUser = L"Tolmira";
// 8: default database password
inline constexpr const wchar_t* kDefaultDatabasePassword = L"VandLoft";
// 9: PXE configuration program
inline constexpr const wchar_t* kPxeConfigurationProgram = L"Bootbrace.exe";
// 10: configuration subkey
inline constexpr const wchar_t* kConfigSubkey = L"Config";
// 11: value: installation folder
inline constexpr const wchar_t* kBaseDirValue = L"BaseDir";
// 12: PXE proxy configuration file
inline constexpr const wchar_t* kProxyConfigurationFile = L"/etc/PivoPXEProxy.conf";
// 13: report level of the PXE proxy
inline constexpr const wchar_t* kProxyReportLevelValue = L"PXE Report Level";
// 14
inline constexpr const wchar_t* kProxyLogFileValue = L"PXE LogFile";
// 15
inline constexpr const wchar_t* kProxyUseLogFileValue = L"PXE Use LogFile";
// 16: TFTP configuration file
inline constexpr const wchar_t* kTftpConfigurationFile = L"/etc/tftpd.conf";
// 17: report level of the TFTP server
inline constexpr const wchar_t* kTftpReportLevelValue = L"TFTP Report Level";
// 18
inline constexpr const wchar_t* kTftpLogFileValue = L"TFTP LogFile";
// 19
inline constexpr const wchar_t* kTftpUseLogFileValue = L"TFTP Use LogFile";
// 20: value: TFTP root folder
inline constexpr const wchar_t* kTftpRootPathValue = L"root path";
// 21: TFTP root under the master repository
inline constexpr const wchar_t* kTftpRootFolder = L"tftp root";
// 22: client-communications configuration file
inline constexpr const wchar_t* kClientCommsConfigurationFile = L"/etc/PivoClientCom.conf";
// 23: report level of client communications
inline constexpr const wchar_t* kClientCommsReportLevelValue = L"PVCC Report Level";
// 24
inline constexpr const wchar_t* kClientCommsLogFileValue = L"PVCC LogFile";
// 25
inline constexpr const wchar_t* kClientCommsUseLogFileValue = L"PVCC Use LogFile";
// 26: section of db.ini
inline constexpr const wchar_t* kDatabaseSection = L"Database";
// 27: package category of images
inline constexpr const wchar_t* kImagesCategory = L"Images";
// 28: [Version] key of a package file
inline constexpr const wchar_t* kCategoryKey = L"Category";
// 29: section of swrep.ini
inline constexpr const wchar_t* kSwrepSection = L"SWREP";
// 30: [Version] key: package number
inline constexpr const wchar_t* kNumberKey = L"NUMBER";
// 31: section of package and version files
inline constexpr const wchar_t* kVersionSection = L"Version";
// 32: [Version] key of an image package
inline constexpr const wchar_t* kUsePxeKey = L"Use_PXE";
// 33: value: use the management library
inline constexpr const wchar_t* kUseMgtValue = L"UseMGT";
// Keys and files on a terminal.
// 34: terminal key of custom settings
inline constexpr const wchar_t* kTerminalCustomKey = L"HKEY_LOCAL_MACHINE\\Software\\KNT\\Custom";
// 35: terminal key of the SNMP agent
inline constexpr const wchar_t* kTerminalSnmpAgentKey =
    L"HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\SNMP\\Parameters\\RFC1156Agent";
// 36: terminal key of the earlier generation
inline constexpr const wchar_t* kTerminalEarlierGenerationKey =
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kavrin Technologies\\Tolmira 2.0";
// 37: registry export file
inline constexpr const wchar_t* kTerminalExportFile = L"c:\\export.reg";
// 38: network settings file
inline constexpr const wchar_t* kTerminalNetworkFile = L"C:\\NETWORK.INI";
// 39: registry merge file
inline constexpr const wchar_t* kTerminalMergeFile = L"c:\\merge.reg";
// 40: image version file
inline constexpr const wchar_t* kTerminalImageVersionFile = L"C:\\IMAGE.VER";
// 41: client software version
inline constexpr const wchar_t* kTerminalClientVersionFile = L"c:\\client.ver";
// 42: agent version
inline constexpr const wchar_t* kTerminalAgentVersionFile = L"c:\\pivoserv.ver";
// 43: IP stack version
inline constexpr const wchar_t* kTerminalStackVersionFile = L"c:\\stack.ver";
// 44: taskbar version
inline constexpr const wchar_t* kTerminalTaskbarVersionFile = L"c:\\taskbar.ver";

}  // namespace config_names
