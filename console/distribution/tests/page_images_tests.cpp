// The images of the wizard's lists and trees, on both engines: the package
// list marks each package active or inactive in its status column, and the
// group tree shows the Client Manager and its groups, each with another
// image while it is selected; all of them pieces of the scope strip.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <map>

#include "console/controls/ScopeImages.h"
#include "console/distribution/tests/distribution_fixture.h"

namespace distribution_testing {
namespace {

using PageImages = DistributionWizardTest;

// The icon as drawn in `mode`, to compare with a piece of the strip.
QImage Drawn(const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
  return icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage StripImage(int index) { return Drawn(quillane::ScopeImages().Icon(index)); }

TEST_P(PageImages, PackagesShowTheirStatusAndTheGroupTreeItsFolders) {
  db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SWPKGDSC, SCRIPTFILE, ACTIVE) VALUES "
               L"('OldWriter', 'Office', 'Retired', 'OldWriter.tsp', 0)");
  std::map<QString, QImage> statusImages;
  QImage managerImage;
  QImage managerSelected;
  QImage groupImage;
  QImage groupSelected;
  RunWizard([&] {
    Choose(List("pageSWDistWiz1"), L"Office");
    Click(ui::ID_WIZNEXT);
    QTreeWidget* packages = List("pageSWDistWiz2");
    for (int row = 0; row < packages->topLevelItemCount(); ++row) {
      const QTreeWidgetItem* item = packages->topLevelItem(row);
      statusImages[item->text(0)] = Drawn(item->icon(2));
      EXPECT_TRUE(item->icon(0).isNull()) << "the image is the status column's";
    }
    Choose(packages, L"Writer");
    Click(ui::ID_WIZNEXT);
    auto* tree = Page("pageSWDistWiz3")->findChild<QTreeWidget*>("tree");
    QTreeWidgetItem* manager = tree->topLevelItem(0);
    manager->setExpanded(true);
    ASSERT_GT(manager->childCount(), 0);
    managerImage = Drawn(manager->icon(0));
    managerSelected = Drawn(manager->icon(0), QIcon::Selected);
    groupImage = Drawn(manager->child(0)->icon(0));
    groupSelected = Drawn(manager->child(0)->icon(0), QIcon::Selected);
  });
  ASSERT_EQ(statusImages.size(), 2u);
  EXPECT_EQ(statusImages[QStringLiteral("Writer")], StripImage(34));
  EXPECT_EQ(statusImages[QStringLiteral("OldWriter")], StripImage(35));
  EXPECT_FALSE(StripImage(34).isNull());
  EXPECT_NE(StripImage(34), StripImage(35));
  EXPECT_EQ(managerImage, StripImage(6));
  EXPECT_EQ(managerSelected, StripImage(7));
  EXPECT_EQ(groupImage, StripImage(2));
  EXPECT_EQ(groupSelected, StripImage(3));
}

TOLMIRA_DB_TEST_SUITE(PageImages);

}  // namespace
}  // namespace distribution_testing
