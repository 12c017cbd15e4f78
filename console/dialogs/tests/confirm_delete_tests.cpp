/*
 * Tests CDlgConfirmDelete by running it modally and, from a zero-delay timer, recording the
 * message, the window title and whether the yes-to-all button is visible before clicking a named
 * button. Each node type in the table must give its exact text and caption, and the caption
 * depends on the type: some get "Confirm Remove" and others "Confirm Delete". A type outside the
 * table, or a dialog with no node, must answer IDNO from DoModal without any click, since no timer
 * is set for those cases.
 */
#include "console/dialogs/DlgConfirmDelete.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <string>

#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/bounded_copy.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

// What the dialog showed while it was up; yesToAll is the visibility of the button named
// "yesToAll".
struct Shown {
  std::wstring text;
  std::wstring caption;
  bool yesToAll = false;
};

// Shows the dialog for the node, records it and presses `button`.
int Confirm(const CNode& node, bool hideYesToAll, const char* button, Shown& shown) {
  CDlgConfirmDelete dialog(hideYesToAll);
  dialog.SetNode(&node);
  // The zero-delay timer fires only once DoModal has entered its event loop, so the controls are
  // shown and isVisible reflects the hideYesToAll flag; `shown` is filled through the reference
  // before the click ends the loop.
  QTimer::singleShot(0, &dialog, [&] {
    shown = {dialog.MessageText(), dialog.windowTitle().toStdWString(),
             dialog.findChild<QPushButton*>("yesToAll")->isVisible()};
    dialog.findChild<QPushButton*>(button)->click();
  });
  return dialog.DoModal();
}

// Every node is named "Item" and has "Now" in column 0; of the cases, only the update's text uses
// that column ("scheduled for Now").
TEST(ConfirmDelete, TheTextFollowsTheNodeType) {
  const struct {
    std::int32_t type;
    const wchar_t* text;
    const wchar_t* caption;
  } cases[] = {
      {NODETYPE_DATABASE, L"Are you sure you want to remove the database \"Item\" from the MMC console?", L"Confirm Remove"},
      {NODETYPE_CLIENT, L"Are you sure you want to delete the client \"Item\"?", L"Confirm Delete"},
      {NODETYPE_UPDATE, L"Are you sure you want to delete the update for client \"Item\" scheduled for Now?",
       L"Confirm Delete"},
      {NODETYPE_CLIENT_LISTING, L"Are you sure you want to remove the Report \"Item\" from the MMC console?",
       L"Confirm Remove"},
      {NODETYPE_LOG_REPORT, L"Are you sure you want to remove the Report \"Item\" from the MMC console?",
       L"Confirm Remove"},
      {NODETYPE_USER, L"Are you sure you want to delete the user \"Item\"?", L"Confirm Delete"},
      {NODETYPE_SUBNET, L"Are you sure you want to remove the Subnet \"Item\" from the MMC console?", L"Confirm Remove"},
      {NODETYPE_VIEW, L"Are you sure you want to delete the view \"Item\"?", L"Confirm Delete"},
      {NODETYPE_REPOSITORY, L"Are you sure you want to remove the Software Repository \"Item\" from the MMC console?",
       L"Confirm Remove"},
      {NODETYPE_DEFAULT_IMAGE,
       L"Are you sure you want to remove the Default Software Configuration \"Item\" from the MMC console?",
       L"Confirm Remove"},
      {NODETYPE_IP_RANGE, L"Are you sure you want to remove the IP Range \"Item\" from the MMC console?",
       L"Confirm Remove"},
  };
  for (const auto& c : cases) {
    CNode node;
    node.m_nNodeType = c.type;
    tolmira::text::copy_bounded(node.m_szName, std::wstring_view(L"Item"));
    node.SetColumnText(0, L"Now");
    Shown shown;
    // hideYesToAll is true here, so the yes-to-all button must stay hidden for every type; the
    // type is streamed so that a failure names its case.
    EXPECT_EQ(Confirm(node, true, "yes", shown), tolmira::ui::IDYES) << c.type;
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.caption, c.caption);
    EXPECT_FALSE(shown.yesToAll);
  }
}

TEST(ConfirmDelete, AnswersNoAndYesToAll) {
  CNode node;
  node.m_nNodeType = NODETYPE_CLIENT;
  Shown shown;
  EXPECT_EQ(Confirm(node, false, "no", shown), tolmira::ui::IDNO);
  // The same node is shown a second time with the button visible; clicking it returns
  // IDC_YES_TO_ALL rather than a standard answer, and `shown` now holds the second run's capture.
  EXPECT_EQ(Confirm(node, false, "yesToAll", shown), IDC_YES_TO_ALL);
  EXPECT_TRUE(shown.yesToAll);
}

TEST(ConfirmDelete, OtherTypesAreAnsweredNoWithoutADialog) {
  CNode node;
  node.m_nNodeType = NODETYPE_CLIENT_MANAGER;
  CDlgConfirmDelete dialog(true);
  dialog.SetNode(&node);
  EXPECT_EQ(dialog.DoModal(), tolmira::ui::IDNO);
  // A dialog that never got SetNode also answers IDNO.
  CDlgConfirmDelete none(true);
  EXPECT_EQ(none.DoModal(), tolmira::ui::IDNO);
}

}  // namespace
}  // namespace quillane
