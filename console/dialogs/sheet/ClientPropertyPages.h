#pragma once
// The three list pages of the client sheet: the client's information, the
// software packages installed on it, and its audit-log history. The two
// lists of rows sort by a click on a column header: ascending first, the
// other way on a repeated click of the same column.
#include <QTreeWidget>

#include "console/controls/ScopeImages.h"
#include "console/dialogs/sheet/ClientPropertyPage.h"

namespace quillane {

inline constexpr int IDC_CLIENT_LIST = 288;

class CPageClientProperties1 : public CClientPropertyPage {
 public:
  explicit CPageClientProperties1(CSheetClientProperties* sheet);
  QTreeWidget* List() const { return list_; }

 protected:
  void OnInitPage() override;

 private:
  QTreeWidget* list_;
};

// A page whose list sorts by its headers.
class CSortedListPage : public CClientPropertyPage {
 public:
  CSortedListPage(CSheetClientProperties* sheet, int templateId, std::wstring_view caption,
                  std::initializer_list<std::pair<const char*, int>> columns);
  QTreeWidget* List() const { return list_; }

 protected:
  // A row of texts with image `image` of the scope strip.
  void AddRow(int image, const QStringList& texts);

 private:
  void OnColumnClick(int column);

  QTreeWidget* list_;
  ScopeImages images_;
  int sortColumn_ = -1;
  bool ascending_ = true;
};

class CPageClientProperties2 : public CSortedListPage {
 public:
  explicit CPageClientProperties2(CSheetClientProperties* sheet);

 protected:
  void OnInitPage() override;
};

class CPageClientProperties3 : public CSortedListPage {
 public:
  explicit CPageClientProperties3(CSheetClientProperties* sheet);

 protected:
  void OnInitPage() override;
};

}  // namespace quillane
