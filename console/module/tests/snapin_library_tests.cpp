// The snap-in library as MMC uses it: registered by its own
// DllRegisterServer, its about object created through COM by class id, and
// unloaded once nothing of it is in use. Like the console host, this
// program itself links the dialog layer (and so Qt), which stays loaded when
// the snap-in goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <string>

#include "console/app/SnapinIds.h"
#include "console/util/files/FileVersionText.h"
#include "platform/com/activation/activation.h"
#include "platform/com/servers/server_exports.h"
#include "platform/com/servers/server_library.h"
#include "platform/com/task_memory.h"
#include "platform/mmc/snapin_interfaces.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_box.h"
#include "platform/version/version_info.h"
#include "testing/console/installed_database_server.h"
#include "testing/mmc/snapin_driver.h"
#include "testing/registry_dump.h"
#include "testing/temp_root.h"

namespace {

namespace stdfs = std::filesystem;
namespace com = tolmira::com;
namespace registry = tolmira::registry;

const stdfs::path kSnapin = QUILLANE_FILE;

// Runs one of the library's registration exports.
HRESULT RunExport(const char* name) {
  const com::ServerLibrary library(kSnapin);
  EXPECT_TRUE(library.is_loaded()) << library.error();
  const auto entry = library.entry<com::DllRegisterServerFunction>(name);
  return entry != nullptr ? entry() : E_FAIL;
}

// A text handed out by the about object, or "(refused)".
std::wstring Text(ISnapinAbout* about, HRESULT (ISnapinAbout::*get)(LPOLESTR*)) {
  LPOLESTR text = nullptr;
  if ((about->*get)(&text) != S_OK || text == nullptr) return L"(refused)";
  std::wstring copy = text;
  CoTaskMemFree(text);
  return copy;
}

class SnapinLibrary : public ::testing::Test {
 protected:
  SnapinLibrary() {
    tolmira::ui::SetMessageBoxAnswerer([](const tolmira::ui::MessageBoxRequest& request) {
      ADD_FAILURE() << "unexpected message box: " << std::string(request.text.begin(), request.text.end());
      return tolmira::ui::IDOK;
    });
    registry::Key key;
    key.create(registry::HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\MMC\\SnapIns");
    key.create(registry::HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\MMC\\NodeTypes");
  }

  ~SnapinLibrary() override { tolmira::ui::SetMessageBoxAnswerer(nullptr); }

  tolmira::testing::TempRoot root_;
};

TEST_F(SnapinLibrary, RegistersItselfServesItsAboutObjectAndUnloads) {
  ASSERT_EQ(RunExport(com::kDllRegisterServer), S_OK);
  const std::wstring classKey = L"CLSID\\" + com::guid_text(CLSID_SnapInAbout);
  std::wstring server;
  ASSERT_EQ(registry::read_string(registry::HKEY_CLASSES_ROOT, classKey + L"\\InprocServer32", L"", server),
            ERROR_SUCCESS);
  EXPECT_EQ(stdfs::path(server), stdfs::canonical(kSnapin));
  ASSERT_FALSE(quillane_testing::IsLibraryLoaded(kSnapin));

  ISnapinAbout* about = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_SnapInAbout, nullptr, CLSCTX_INPROC_SERVER, IID_ISnapinAbout,
                             reinterpret_cast<void**>(&about)),
            S_OK);
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(quillane_testing::IsLibraryLoaded(kSnapin));

  // The texts come from the library's own version record.
  const tolmira::version::VersionResult version = tolmira::version::read_version_info(kSnapin);
  ASSERT_EQ(version.status, tolmira::version::VersionStatus::ok);
  const std::wstring versionText = quillane::FormatFileVersion(version.info.file_version);
  EXPECT_EQ(Text(about, &ISnapinAbout::GetSnapinVersion), versionText);
  EXPECT_EQ(Text(about, &ISnapinAbout::GetProvider), version.info.string_value(L"CompanyName").value_or(L"-"));
  const std::wstring start = L"Enables network administrators to control and upgrade networked client devices. Tolmira " +
                             versionText + L" " + version.info.string_value(L"LegalCopyright").value_or(L"-") + L"  ";
  const std::wstring description = Text(about, &ISnapinAbout::GetSnapinDescription);
  EXPECT_EQ(description.substr(0, start.size()), start);
  EXPECT_GT(description.size(), start.size());  // the notice follows

  CoFreeUnusedLibraries();
  EXPECT_TRUE(quillane_testing::IsLibraryLoaded(kSnapin));  // the about object is alive
  EXPECT_EQ(about->Release(), 0u);
  CoFreeUnusedLibraries();
  EXPECT_FALSE(quillane_testing::IsLibraryLoaded(kSnapin));

  ASSERT_EQ(RunExport(com::kDllUnregisterServer), S_OK);
  EXPECT_TRUE(tolmira::testing::dump_classes_key(classKey).empty());
}

TEST_F(SnapinLibrary, ServesTheScopePaneWhichLoadsInTheConsoleAndKeepsItsTree) {
  ASSERT_EQ(RunExport(com::kDllRegisterServer), S_OK);
  quillane_testing::InstallDatabaseServer(GORVANTREL_FILE, root_.path());
  ASSERT_FALSE(HasFatalFailure());
  {
    tolmira::mmc::testing::SnapinDriver driver(CLSID_ComponentData);
    ASSERT_TRUE(driver.created()) << std::hex << driver.creation_result();
    EXPECT_TRUE(quillane_testing::IsLibraryLoaded(kSnapin));
    ASSERT_EQ(driver.initialize(), S_OK);
    auto& console = driver.console();
    // The scope image strips: the small and the large strip of 52 images,
    // green showing through.
    ASSERT_EQ(console.scope_images().strips().size(), 1u);
    EXPECT_EQ(console.scope_images().strips()[0].count, 52);
    EXPECT_EQ(console.scope_images().strips()[0].mask, RGB(0, 255, 0));

    // The static node's data object, asked before its expansion, names the
    // static node type; with no database in the console the root's expansion
    // runs the database set-up wizard, and once it is cancelled the root
    // stays empty.
    QString wizard;
    QTimer cancelWizard;
    cancelWizard.setSingleShot(true);
    QObject::connect(&cancelWizard, &QTimer::timeout, [&wizard] {
      if (auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        wizard = sheet->objectName();
        sheet->reject();
      }
    });
    cancelWizard.start(0);
    ASSERT_EQ(driver.expand(driver.root()), S_OK);
    EXPECT_EQ(wizard, QString("CSheetDBWiz"));
    EXPECT_TRUE(driver.children(driver.root()).empty());
    tolmira::mmc::ComRef<IDataObject> rootObject = driver.scope_data_object(driver.root());
    ASSERT_TRUE(rootObject);
    FORMATETC format;
    format.cfFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormat(L"CCF_NODETYPE"));
    STGMEDIUM medium;
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof(GUID));
    ASSERT_EQ(rootObject->GetDataHere(&format, &medium), S_OK);
    GUID nodeType{};
    std::memcpy(&nodeType, GlobalLock(medium.hGlobal), sizeof nodeType);
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    EXPECT_EQ(nodeType, cNodeTypeStatic);

    // The result pane shows the default list.
    ASSERT_EQ(driver.select(driver.root()), S_OK);
    EXPECT_TRUE(driver.view_type().empty());
  }
  // The result-pane and data-object classes are served as well.
  for (const CLSID& clsid : {CLSID_SnapinComponent, CLSID_DataObject}) {
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(object->Release(), 0u);
  }
  CoFreeUnusedLibraries();
  EXPECT_FALSE(quillane_testing::IsLibraryLoaded(kSnapin));
}

}  // namespace
