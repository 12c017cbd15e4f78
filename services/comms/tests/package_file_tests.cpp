// What the pending workers read from package files and write for a PXE boot.
#include <gtest/gtest.h>

#include <string>

#include "services/comms/pending/PendingPackageFile.h"

namespace {

TEST(PackagePaths, FolderNameAndKind) {
  // Only a .tsp extension is cut off to give the folder. A dot in a directory name is never taken
  // as an extension, and the script check looks only at the file's extension, in any case.
  EXPECT_EQ(PackageFolder(L"\\\\srv\\rep\\Pkg1.tsp"), L"\\\\srv\\rep\\Pkg1");
  EXPECT_EQ(PackageFolder(L"\\\\srv\\rep.d\\Pkg1"), L"\\\\srv\\rep.d\\Pkg1");
  EXPECT_EQ(PackageNameOfPath(L"\\\\srv\\rep\\Images\\Win2.tsp"), L"Win2");
  EXPECT_TRUE(IsScriptPath(L"C:\\rep\\Job.SCR"));
  EXPECT_FALSE(IsScriptPath(L"C:\\rep\\Job.tsp"));
  EXPECT_FALSE(IsScriptPath(L"C:\\rep.scr\\Job"));
  // The PXE batch file is named after the MAC's last eight digits and lives in the repository's
  // pxe folder.
  EXPECT_EQ(LastMacDigits(L"0010A412ABCD"), L"A412ABCD");
  EXPECT_EQ(WithoutTrailingBackslashes(L"\\\\srv\\rep\\\\"), L"\\\\srv\\rep");
  EXPECT_EQ(PxeBatchPath(L"\\\\srv\\rep\\", L"0010A412ABCD"), L"\\\\srv\\rep\\pxe\\A412ABCD.bat");
}

TEST(BootNames, RepositoryIdBehindTheNameOutsideTheMaster) {
  // Outside the master repository, the repository id follows the name after an underscore.
  // "master" matches in any case. A 140-character name is cut to 128.
  EXPECT_EQ(BootNameFor(L"tolmira", L"Branch", 7), L"tolmira_7");
  EXPECT_EQ(BootNameFor(L"tolmira", L"master", 1), L"tolmira");
  EXPECT_EQ(BootNameFor(std::wstring(140, L'b'), L"MASTER", 1).size(), 128u);
}

TEST(PxeBatch, FiveLinesWithTheCommandLast) {
  // The image folder and the file name fill the first two lines. The package's command comes last,
  // and its output is appended to a log named after the MAC digits.
  EXPECT_EQ(PxeBatchContent(L"Win2", L"A412ABCD.img", L"x:\\tools\\go.bat", L"A412ABCD"),
            "set fileloc=x:\\Win2\r\n"
            "set filename=A412ABCD.img\r\n"
            "set imagewrite=x:\\tools\\docpmap.exe /bw /f:%fileloc%\\%filename%\r\n"
            "set imageread=x:\\tools\\docpmap.exe /br /f:%fileloc%\\%filename%\r\n"
            "call x:\\tools\\go.bat >> x:\\pxelogs\\A412ABCD.txt \r\n");
}

}  // namespace
