#pragma once
// CListCtrlEx: the ordered package list of the default configuration
// wizard. Two columns, "Order" (the 1-based position) and "Software
// Package"; the last row always reads "< None >" and takes the next package
// picked. The picked package must run on the image's operating system.
#include <QTableWidget>
#include <list>
#include <string>

#include "dbserver/operations/Records.h"

class CComponentData;
class DbConnection;

namespace quillane {

class CListCtrlEx : public QTableWidget {
 public:
  explicit CListCtrlEx(QWidget* parent = nullptr);

  // What the package picker needs.
  void SetContext(CComponentData* data, DbConnection* db, const DBCONNECTINFO* info, const std::wstring& imageOS,
                  const std::wstring& imageName);
  // Rows of `packages` numbered as given, then the "< None >" row.
  void SetPackages(const std::list<DEFSWPKGINFO>& packages);
  // The package names from the top, without "< None >".
  std::list<std::wstring> Packages() const;

  // Opens the picker; true when it was confirmed.
  bool AddSoftwarePackage();
  // Removes the focused package row and renumbers; a warning without one.
  void DeleteSelectedPackage();
  void SelectRow(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void AppendRow(const std::wstring& order, const std::wstring& name);
  void Renumber();

  CComponentData* data_ = nullptr;
  DbConnection* db_ = nullptr;
  const DBCONNECTINFO* info_ = nullptr;
  std::wstring imageOS_;
  std::wstring imageName_;
};

}  // namespace quillane
