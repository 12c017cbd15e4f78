#pragma once
// CDlgSelectSWPkg (dialog 310, "Select Software Package"): picks a package
// of a software category for a default configuration. A package for
// another operating system than the image's is refused. The categories and
// packages show their images of the scope strip.
#include <QDialog>
#include <string>
#include <vector>

#include "console/controls/ScopeImages.h"
#include "dbserver/com/IDatabaseComponent.h"

class CComponentData;
class DbConnection;
class QComboBox;
class QListWidget;

namespace quillane {

class CDlgSelectSWPkg : public QDialog {
 public:
  static constexpr int IDD = 310;

  CDlgSelectSWPkg(CComponentData* data, DbConnection* db, const DBCONNECTINFO* info, std::wstring imageOS,
                  std::wstring imageName, QWidget* parent = nullptr);

  // Fills the package list with the chosen category's packages.
  void FillPackageList();
  // The chosen package after OK.
  const std::wstring& ChosenPackage() const { return chosen_; }

  void accept() override;

 private:
  IDatabaseComponent* Database() const;

  CComponentData* data_;
  DbConnection* db_;
  const DBCONNECTINFO* info_;
  std::wstring imageOS_;
  std::wstring imageName_;
  ScopeImages images_;
  QComboBox* groups_;
  QListWidget* packages_;
  std::wstring chosen_;
};

}  // namespace quillane
