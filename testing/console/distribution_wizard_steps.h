#pragma once
// The distribution wizard's first pages as an administrator takes them,
// driven by the pages' object names: a category, a package and a client
// group of the Client Manager chosen in their lists, then every client of
// the group.
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "platform/text/text.h"
#include "platform/ui/property_sheet.h"
#include "testing/console/wizard_test_support.h"

namespace distribution_testing {

inline QWidget* WizardPage(const QWidget& sheet, const char* name) { return sheet.findChild<QWidget*>(name); }
inline QTreeWidget* PageList(const QWidget& sheet, const char* page) {
  return WizardPage(sheet, page)->findChild<QTreeWidget*>("list");
}

// Makes the row whose first column is `text` the current one.
inline void Choose(QTreeWidget* list, const wchar_t* text) {
  const auto found = list->findItems(QString::fromWCharArray(text), Qt::MatchExactly, 0);
  ASSERT_EQ(found.size(), 1) << tolmira::text::narrow(text);
  list->setCurrentItem(found.front());
}

// The category, the package and the group (a child of the Client Manager),
// up to the client page.
inline void ChooseUpToTheClientPage(const tolmira::ui::PropertySheet& sheet, const wchar_t* category,
                                    const wchar_t* package, const wchar_t* group) {
  Choose(PageList(sheet, "pageSWDistWiz1"), category);
  wizard_testing::Click(sheet, tolmira::ui::ID_WIZNEXT);
  Choose(PageList(sheet, "pageSWDistWiz2"), package);
  wizard_testing::Click(sheet, tolmira::ui::ID_WIZNEXT);
  auto* tree = WizardPage(sheet, "pageSWDistWiz3")->findChild<QTreeWidget*>("tree");
  tree->topLevelItem(0)->setExpanded(true);
  for (int index = 0; index < tree->topLevelItem(0)->childCount(); ++index) {
    QTreeWidgetItem* item = tree->topLevelItem(0)->child(index);
    if (item->text(0) == QString::fromWCharArray(group)) tree->setCurrentItem(item);
  }
  wizard_testing::Click(sheet, tolmira::ui::ID_WIZNEXT);
}

// An Office package for every client of the group, up to the when page.
inline void ChooseUpToTheWhenPage(const tolmira::ui::PropertySheet& sheet, const wchar_t* package,
                                  const wchar_t* group) {
  ChooseUpToTheClientPage(sheet, L"Office", package, group);
  WizardPage(sheet, "pageSWDistWiz4")->findChild<QPushButton*>("selectAll")->click();
  wizard_testing::Click(sheet, tolmira::ui::ID_WIZNEXT);
}

}  // namespace distribution_testing
