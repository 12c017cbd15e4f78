#pragma once
// Export Default Software Information (321): the default images, the
// default software packages and chosen software packages written by the
// database server as "Defimage.txt", "Defswpkg.txt" and "Swpkg.txt" in one
// folder, for the import of a remote database. The packages are chosen in a
// check-box tree of the categories (all but "Hidden") and their packages.
#include <QStringList>
#include <string>

#include "console/dialogs/ConsoleDialog.h"

class DbConnection;
class IDatabaseComponent;
class QCheckBox;
class QLineEdit;

namespace quillane {

class CTreeCtrlX;

inline constexpr int IDD_EXPORT_TABLES = 321;
inline constexpr const wchar_t* kExportHelpTopic =
    L"Configuration Manager/Exporting_Default_Client_Software_Information.htm";
inline constexpr const wchar_t* kDefImageFile = L"Defimage.txt";
inline constexpr const wchar_t* kDefSWPkgFile = L"Defswpkg.txt";
inline constexpr const wchar_t* kSWPkgFile = L"Swpkg.txt";

class CDlgExportTables : public CConsoleDialog {
 public:
  CDlgExportTables(DbConnection* database, CComponentData* componentData, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void FillTree(IDatabaseComponent& database);
  void OnDefaultImagesClicked();
  void OnBrowse();
  // The outcome of one export: on failure its message, or, when the server
  // found the table empty and `emptyText` is given, that text, with `box`
  // cleared. False on failure.
  bool Export(bool written, const wchar_t* emptyText, QCheckBox* box);

  DbConnection* m_pDatabaseHandle;
  QCheckBox* m_defaultImages = nullptr;
  QCheckBox* m_defaultPackages = nullptr;
  QCheckBox* m_packages = nullptr;
  CTreeCtrlX* m_tree = nullptr;
  QLineEdit* m_directory = nullptr;
};

}  // namespace quillane
