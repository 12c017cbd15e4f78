#pragma once
// The configuration names that the server-side libraries share: registry
// keys and values, file names, INI sections and keys, paths on terminals.
// Every entry keeps its index; entries that no routine reads hold their
// places. Entries 7 and 8 are only the defaults of the database login
// settings (service_database_login.h), never used directly as the login.

inline constexpr const wchar_t* ServiceConfigNames[] = {
    L"SOFTWARE\\Tolmira",                   // 0: root key of the service settings (HKLM)
    L"DHCP proxy",                          // 1: subkey of the PXE proxy's settings
    L"TFTP server",                         // 2: subkey of the TFTP server's settings
    L"Client Communications",               // 3: subkey of the client-communications settings
    L"Import Configuration",                // 4: value naming the importer's configuration file
    L"Install",                             // 5: installation subkey
    L"Software Repository Directory",       // 6: repository directory value
    L"Tolmira",                             // 7: product word; default database user
    L"VandLoft",                            // 8: default database password
    L"Bootbrace.exe",                       // 9: PXE configuration program
    L"Config",                              // 10: configuration subkey
    L"BaseDir",                             // 11: value: installation folder
    L"/etc/PivoPXEProxy.conf",              // 12: PXE proxy configuration file
    L"PXE Report Level",                    // 13: report level of the PXE proxy
    L"PXE LogFile",                         // 14
    L"PXE Use LogFile",                     // 15
    L"/etc/tftpd.conf",                     // 16: TFTP configuration file
    L"TFTP Report Level",                   // 17
    L"TFTP LogFile",                        // 18
    L"TFTP Use LogFile",                    // 19
    L"root path",                           // 20: value: TFTP root folder
    L"tftp root",                           // 21: TFTP root folder under the master repository
    L"/etc/PivoClientCom.conf",             // 22: client-communications configuration file
    L"PVCC Report Level",                   // 23: report level of client communications
    L"PVCC LogFile",                        // 24
    L"PVCC Use LogFile",                    // 25
    L"Database",                            // 26: section of db.ini
    L"Images",                              // 27: package category of images
    L"Category",                            // 28: [Version] key of a package file
    L"SWREP",                               // 29: section of swrep.ini
    L"NUMBER",                              // 30: [Version] key: package number
    L"Version",                             // 31: section of package and version files
    L"Use_PXE",                             // 32: [Version] key of an image package
    L"UseMGT",                              // 33: value: use the management library
    L"HKEY_LOCAL_MACHINE\\Software\\KNT\\Custom",  // 34: terminal key of custom settings
    L"HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\SNMP\\Parameters\\RFC1156Agent",  // 35
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kavrin Technologies\\Tolmira 2.0",  // 36: earlier generation
    L"c:\\export.reg",                      // 37: registry export file on the terminal
    L"C:\\NETWORK.INI",                     // 38: network settings file on the terminal
    L"c:\\merge.reg",                       // 39: registry merge file on the terminal
    L"C:\\IMAGE.VER",                       // 40: image version file on the terminal
    L"c:\\client.ver",                      // 41: client software version file
    L"c:\\pivoserv.ver",                    // 42: agent version file
    L"c:\\stack.ver",                       // 43: IP stack version file
    L"c:\\taskbar.ver",                     // 44: taskbar version file
};

static_assert(sizeof(ServiceConfigNames) / sizeof(ServiceConfigNames[0]) == 45);
