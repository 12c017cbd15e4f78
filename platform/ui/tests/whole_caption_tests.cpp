// A window keeps its caption whole: it is widened to the width its title bar
// needs when shown and when its caption changes while shown.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/ui/whole_caption.h"

using tolmira::ui::KeepCaptionWhole;
using tolmira::ui::WholeCaptionWidth;

namespace {

int BoldTitleWidth(const QString& caption) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(caption);
}

}  // namespace

TEST(WholeCaption, TheTitleBarNeedsTheCaptionInBoldAndRoomBesideIt) {
  for (const QString caption : {QStringLiteral("Information"), QStringLiteral("Export Default Software Information")}) {
    EXPECT_GT(WholeCaptionWidth(caption), BoldTitleWidth(caption)) << caption.toStdString();
  }
  EXPECT_GT(WholeCaptionWidth(QStringLiteral("Export Default Software Information")),
            WholeCaptionWidth(QStringLiteral("Information")));
}

TEST(WholeCaption, ANarrowDialogIsWidenedWhenShownAndWhenItsCaptionGrows) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("OK"), &dialog));
  const QString caption = QStringLiteral("A caption far wider than what the dialog holds");
  dialog.setWindowTitle(caption);
  KeepCaptionWhole(&dialog);
  dialog.show();
  EXPECT_GE(dialog.width(), WholeCaptionWidth(caption));

  const QString longer = caption + QStringLiteral(", and longer still once it is shown");
  dialog.setWindowTitle(longer);
  EXPECT_GE(dialog.width(), WholeCaptionWidth(longer));

  // A dialog wider than its caption needs keeps its width.
  const int wide = dialog.width();
  dialog.setWindowTitle(QStringLiteral("Short"));
  EXPECT_EQ(dialog.width(), wide);
}
