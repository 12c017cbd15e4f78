// The network settings dialog (378) under the offscreen platform: filled
// from the record, OK and Preview building the line, typed values that
// would break the script line refused.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "console/dialogs/DlgQuickGuiNetSettings.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

// A stored client record and a message-box answerer that records every box and answers IDOK, so
// Preview and refusal boxes never block and can be checked after DoModal returns.
class NetSettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    client_.IPADDR = L"10.0.0.7";
    client_.GATEWAY = L"10.0.0.1";
    client_.SUBNETMASK = L"N/A";
    // A speed outside the standard entries; the combo box puts it first, which gives the six
    // entries checked below.
    client_.NTWRKSPEED = L"7";
    client_.DNS = TRUE;
    client_.DEFDOMAIN = L"lab.example";
    tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
      boxes_.push_back(request);
      return tolmira::ui::IDOK;
    });
  }
  // Removes the answerer so that it does not outlive this fixture's boxes_.
  void TearDown() override { tolmira::ui::SetMessageBoxAnswerer(nullptr); }

  // Finds a child by its control id; qobject_cast gives null when the widget is of another type.
  template <typename T>
  static T* Control(QWidget& dialog, int id) {
    return qobject_cast<T*>(tolmira::ui::FindControl(&dialog, id));
  }
  // Runs the dialog, lets `act` work on it once it is up.
  int Run(CDlgQuickGuiNetSettings& dialog, std::function<void(CDlgQuickGuiNetSettings&)> act) {
    // act runs after DoModal's loop has started and must end the dialog with OK or Cancel, or
    // DoModal never returns; the dialog is captured by reference, which stays valid because
    // DoModal blocks until the loop ends.
    QTimer::singleShot(0, [&dialog, act] { act(dialog); });
    return dialog.DoModal();
  }

  CLIENTINFO client_;
  std::vector<tolmira::ui::MessageBoxRequest> boxes_;
};

// Checked without DoModal, so the constructor itself fills every control from the record.
TEST_F(NetSettingsDialogTest, TheFieldsShowTheStoredValues) {
  CDlgQuickGuiNetSettings dialog(client_);
  EXPECT_EQ(dialog.windowTitle(), "Change Client Network Settings");
  EXPECT_EQ(Control<QLineEdit>(dialog, IDC_NET_IPADDRESS)->text(), "10.0.0.7");
  EXPECT_EQ(Control<QLineEdit>(dialog, IDC_NET_GATEWAY)->text(), "10.0.0.1");
  EXPECT_EQ(Control<QLineEdit>(dialog, IDC_NET_SUBNET)->text(), "");  // no '.': left empty
  EXPECT_EQ(Control<QLineEdit>(dialog, IDC_NET_DHCP)->text(), "");
  auto* speed = Control<QComboBox>(dialog, IDC_NET_SPEED);
  ASSERT_EQ(speed->count(), 6);
  EXPECT_EQ(speed->currentText(), "7");
  EXPECT_TRUE(Control<QCheckBox>(dialog, IDC_NET_DNS)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dialog, IDC_NET_WINS)->isChecked());
  EXPECT_EQ(Control<QLineEdit>(dialog, IDC_NET_DEFDOMAIN)->text(), "lab.example");
  EXPECT_EQ(Control<QPushButton>(dialog, IDC_NET_PREVIEW)->text(), "&Preview");
}

// The empty subnet field and the extra speed "7" left selected produce no parameters, so OK
// returns IDOK with Changed() false.
TEST_F(NetSettingsDialogTest, OkWithoutAChangeGivesNoLine) {
  CDlgQuickGuiNetSettings dialog(client_);
  EXPECT_EQ(Run(dialog, [](CDlgQuickGuiNetSettings& d) { d.findChild<QPushButton*>("ok")->click(); }),
            tolmira::ui::IDOK);
  EXPECT_FALSE(dialog.Changed());
  EXPECT_TRUE(dialog.Line().empty());
}

// Each Preview click shows one box, answered IDOK by the fixture, and leaves the dialog open; once
// the gateway is set back, the second preview reports no change.
TEST_F(NetSettingsDialogTest, PreviewShowsTheLineAndTheDialogStays) {
  CDlgQuickGuiNetSettings dialog(client_);
  const int result = Run(dialog, [this](CDlgQuickGuiNetSettings& d) {
    auto* gateway = Control<QLineEdit>(d, IDC_NET_GATEWAY);
    auto* preview = Control<QPushButton>(d, IDC_NET_PREVIEW);
    gateway->setText("10.0.0.254");
    preview->click();
    EXPECT_TRUE(d.isVisible());
    gateway->setText("10.0.0.1");  // set back
    preview->click();
    d.findChild<QPushButton*>("cancel")->click();
  });
  EXPECT_EQ(result, tolmira::ui::IDCANCEL);
  ASSERT_EQ(boxes_.size(), 2u);
  // Each quoted parameter is followed by a space, so the line ends with one.
  EXPECT_EQ(boxes_[0].text, L"The script command that would be generated is:\r\n\n  SN \"Gateway=10.0.0.254\" ");
  EXPECT_EQ(boxes_[1].text, L"The script command that would be generated is:\r\n\n    <No Change or command to generate>");
}

// A line break, which would start another command such as RB, and a double quote, which would
// close the argument and open a new one, must both be refused with a box while the dialog stays
// open; a plain value then lets OK close it.
TEST_F(NetSettingsDialogTest, ATypedValueThatWouldBreakTheLineIsRefused) {
  for (const QString& typed : {QStringLiteral("lab\nRB"), QStringLiteral("lab\" \"IP=1.2.3.4")}) {
    // boxes_ is shared by both loop passes, so it is emptied for each typed value.
    boxes_.clear();
    CDlgQuickGuiNetSettings dialog(client_);
    const int result = Run(dialog, [&typed](CDlgQuickGuiNetSettings& d) {
      Control<QLineEdit>(d, IDC_NET_DEFDOMAIN)->setText(typed);
      d.findChild<QPushButton*>("ok")->click();
      EXPECT_TRUE(d.isVisible());  // refused: the dialog stays open
      Control<QLineEdit>(d, IDC_NET_DEFDOMAIN)->setText("other.example");
      d.findChild<QPushButton*>("ok")->click();
    });
    EXPECT_EQ(result, tolmira::ui::IDOK);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find(L"would break the script line"), std::wstring::npos);
    EXPECT_EQ(dialog.Line(), L"SN \"DefDomain=other.example\" ");
  }
}

// Text typed into the editable speed box that is not one of its entries is sent as typed.
TEST_F(NetSettingsDialogTest, ATypedSpeedIsSentAsTyped) {
  CDlgQuickGuiNetSettings dialog(client_);
  Run(dialog, [](CDlgQuickGuiNetSettings& d) {
    Control<QComboBox>(d, IDC_NET_SPEED)->setEditText("auto");
    d.findChild<QPushButton*>("ok")->click();
  });
  EXPECT_EQ(dialog.Line(), L"SN \"Ntwrkspeed=auto\" ");
}

}  // namespace
}  // namespace quillane
