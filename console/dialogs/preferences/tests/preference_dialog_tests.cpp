// The Preferences folder's dialogs on both engines, opened as the console
// opens them: each kind's limits, the PARAMTR column it changes and the
// RefreshParameters command after it; the SNMP settings written back whole,
// their communities never in the audit log; the logging options.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <map>

#include "console/dialogs/preferences/DlgEditPrefs.h"
#include "console/dialogs/preferences/DlgLogging.h"
#include "console/result/Component.h"
#include "testing/console/database_node_fixture.h"
#include "testing/db/refused_writes.h"

namespace {

using scope_testing::DriveNextDialog;
using scope_testing::Press;
using scope_testing::SetField;

// The PARAMTR columns that the dialogs may change.
const std::vector<std::wstring> kEditedColumns = {
    L"AUTOREFRESH", L"CLINFOTIMEOUT", L"IMPORTFLAG",  L"IMPTPOLL",       L"IPWALKTIMEOUT", L"UPDTHRD",
    L"POLLINTR",    L"POLLINTP",      L"WOLDELAY",    L"WOLMAXRTRY",     L"SNMPQRYRTRY",   L"SNMPQRYTIMEOUT",
    L"SNMPSETCMNT", L"SNMPGETCMNT",   L"RECONCILETIME", L"IMMDRECONCILE", L"NEXTBOOT",      L"CLIENTSEC"};

// The single RTPEND row that StoreParameters queues, in the form Commands returns it: five columns
// joined by '|', with the MAC and the three arguments shown as <NULL>.
const std::wstring kRefreshParameters = L"<NULL>|RefreshParameters|<NULL>|<NULL>|<NULL>";

// Runs against each database engine of the suite. The Preferences folder is selected first, so the
// scope's handlers and Preference can find its items.
class PreferenceDialogTest : public scope_testing::DatabaseNodeFixture {
 protected:
  void SetUp() override {
    DatabaseNodeFixture::SetUp();
    // Stops if the base fixture failed, so no folder lookup runs on a half-built database.
    if (HasFatalFailure()) return;
    preferences_ = Folder(NODETYPE_PREFERENCES);
    ASSERT_NE(preferences_, nullptr);
    ASSERT_EQ(driver_->select(Item(preferences_)), S_OK);
  }

  // The item of that kind, read again from PARAMTR.
  CNode* Preference(std::int32_t kind) {
    // The folder is refreshed first so that values written with SetParameter reach the items;
    // returns null when no item has that kind.
    static_cast<CComponent*>(driver_->component())->RefreshNode(preferences_);
    for (const auto& child : preferences_->Children()) {
      if (child->m_nNodeType == kind) return child.get();
    }
    return nullptr;
  }

  std::map<std::wstring, std::wstring> Parameters() {
    std::map<std::wstring, std::wstring> values;
    // Snapshot of every editable column from the first PARAMTR row. It is compared whole, so a
    // test also proves that no other column changed.
    for (const std::wstring& column : kEditedColumns) values[column] = Rows(L"SELECT " + column + L" FROM PARAMTR").at(0);
    return values;
  }
  void SetParameter(const std::wstring& column, int value) {
    // Updates every PARAMTR row; the helpers read only the first.
    db().execute(L"UPDATE PARAMTR SET " + column + L" = ?", {value});
  }
  std::vector<std::wstring> Commands() { return Rows(L"SELECT CLMACADD, ACTION, ARG1, ARG2, ARG3 FROM RTPEND"); }

  // Edit Preference on the item: `steps` run on the open dialog.
  int EditPreference(CNode* item, const std::function<void(QWidget&)>& steps) {
    // DriveNextDialog queues the steps before DoModal, which blocks until the dialog ends. The
    // tests expect IDOK when a value was stored and IDCANCEL when OK was refused.
    quillane::CDlgEditPrefs dialog(item, scope_);
    DriveNextDialog(steps);
    return dialog.DoModal();
  }

  CNode* preferences_ = nullptr;
};

// Each case stores a value, opens the item, enters text and presses OK. It then checks the value
// shown, the column afterwards, any warning and the queued command.
TEST_P(PreferenceDialogTest, EveryKindKeepsItsLimits) {
  const struct Case {
    std::int32_t kind;
    const wchar_t* column;
    int stored;
    const wchar_t* shown;
    const wchar_t* entered;
    const wchar_t* refusal;  // none: accepted
    const wchar_t* kept;     // the column afterwards
  } cases[] = {
      {53, L"AUTOREFRESH", 10, L"10", L"0", nullptr, L"0"},
      {53, L"AUTOREFRESH", 10, L"10", L"301", L"Please enter a number between 0 and 300.", L"10"},
      // A text set without the keys (as the accessibility interface sets
      // it) is no number, not 0.
      {53, L"AUTOREFRESH", 10, L"10", L"abc", L"Please enter a number between 0 and 300.", L"10"},
      {53, L"AUTOREFRESH", 10, L"10", L"-1", L"Please enter a number between 0 and 300.", L"10"},
      {69, L"CLINFOTIMEOUT", 30, L"30", L"0", L"Please enter a number between 1 and 300.", L"30"},
      {69, L"CLINFOTIMEOUT", 30, L"30", L"300", nullptr, L"300"},
      {56, L"IMPTPOLL", 10, L"10", L"61", L"Please enter a number between 1 and 60.", L"10"},
      {56, L"IMPTPOLL", 10, L"10", L"60", nullptr, L"60"},
      {73, L"IPWALKTIMEOUT", 20, L"50", L"10001", L"Please enter a number between 50 and 10000.", L"20"},
      {73, L"IPWALKTIMEOUT", 20, L"50", L"49", L"Please enter a number between 50 and 10000.", L"20"},
      {73, L"IPWALKTIMEOUT", 20, L"50", L"10000", nullptr, L"10000"},
      {58, L"UPDTHRD", 5, L"5", L"21", L"Please enter a number between 1 and 20.", L"5"},
      {58, L"UPDTHRD", 5, L"5", L"20", nullptr, L"20"},
      {59, L"POLLINTR", 1500, L"1", L"31", L"Please enter a number between 1 and 30.", L"1500"},
      {59, L"POLLINTR", 1500, L"1", L"1", nullptr, L"1000"},
      {61, L"POLLINTP", 60000, L"60", L"0", L"Please enter a number between 1 and 300.", L"60000"},
      {61, L"POLLINTP", 60000, L"60", L"300", nullptr, L"300000"},
      {62, L"WOLDELAY", 5, L"5", L"", L"Please enter a number between 1 and 300.", L"5"},
      {62, L"WOLDELAY", 5, L"5", L"300", nullptr, L"300"},
      {63, L"WOLMAXRTRY", 3, L"3", L"21", L"Please enter a number between 1 and 20.", L"3"},
      {63, L"WOLMAXRTRY", 3, L"3", L"1", nullptr, L"1"},
  };
  // Each pass resets the column, the command queue and the recorded message boxes, and expects
  // only this case's column to differ.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " entering \"" << QString::fromWCharArray(c.entered).toStdString()
                                    << "\"");
    SetParameter(c.column, c.stored);
    db().execute(L"DELETE FROM RTPEND");
    boxes_.clear();
    std::map<std::wstring, std::wstring> expected = Parameters();
    expected[c.column] = c.kept;

    std::wstring shown;
    std::wstring unit;
    // The steps read the shown value and unit before overwriting the field.
    const int result = EditPreference(Preference(c.kind), [&](QWidget& dialog) {
      shown = dialog.findChild<QLineEdit*>("value")->text().toStdWString();
      unit = dialog.findChild<QLabel*>("unit")->text().toStdWString();
      SetField(dialog, "value", c.entered);
      Press(dialog, "ok");
    });
    // The POLLINTR cases trace the divisor: stored 1500 shows as 1, and entering 1 stores 1000.
    // The dialog divides by 1000 when showing and multiplies when storing.
    EXPECT_EQ(shown, c.shown);
    // Every numeric kind shows some unit text beside its value.
    EXPECT_FALSE(unit.empty());
    EXPECT_EQ(Parameters(), expected);
    // A refusal shows exactly one warning with the range text and leaves the column and the
    // command queue unchanged.
    if (c.refusal != nullptr) {
      EXPECT_EQ(result, IDCANCEL) << "the dialog stays open";
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].text, c.refusal);
      EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
      EXPECT_TRUE(Commands().empty());
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(boxes_.empty());
      EXPECT_EQ(Commands(), std::vector<std::wstring>{kRefreshParameters});
    }
  }
}

// Import polling shows radio buttons instead of a number. A stored 1 checks Enable and hides the
// value field, and choosing Disable stores 0.
TEST_P(PreferenceDialogTest, ImportPollingIsEnabledOrDisabled) {
  SetParameter(L"IMPORTFLAG", 1);
  std::wstring prompt;
  bool enabled = false;
  bool valueShown = true;
  EXPECT_EQ(EditPreference(Preference(55),
                           [&](QWidget& dialog) {
                             prompt = dialog.findChild<QLabel*>("prompt")->text().toStdWString();
                             enabled = dialog.findChild<QRadioButton*>("enable")->isChecked();
                             // isVisibleTo tells whether the field would show within the dialog.
                             valueShown = dialog.findChild<QLineEdit*>("value")->isVisibleTo(&dialog);
                             dialog.findChild<QRadioButton*>("disable")->click();
                             Press(dialog, "ok");
                           }),
            IDOK);
  EXPECT_EQ(prompt, L"You may enable or disable 'Import Polling'");
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(valueShown);
  EXPECT_EQ(Parameters()[L"IMPORTFLAG"], L"0");
  EXPECT_EQ(Commands(), std::vector<std::wstring>{kRefreshParameters});

  // The second run starts from the 0 just stored, so Enable is now clear; choosing it stores 1.
  EXPECT_EQ(EditPreference(Preference(55),
                           [&](QWidget& dialog) {
                             enabled = dialog.findChild<QRadioButton*>("enable")->isChecked();
                             dialog.findChild<QRadioButton*>("enable")->click();
                             Press(dialog, "ok");
                           }),
            IDOK);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(Parameters()[L"IMPORTFLAG"], L"1");
}

TEST_P(PreferenceDialogTest, ARefusedStoreOrCommandKeepsTheDialogOpen) {
  SetParameter(L"UPDTHRD", 5);
  // A trigger refusing UPDATE on PARAMTR makes SetParameters fail, so the warning carries the
  // trigger's text and no command is queued.
  tolmira::testing::refuse_writes(db(), engine(), L"KEEP_PARAMTR", L"UPDATE", L"PARAMTR", L"parameters are kept");
  const auto enter = [](const wchar_t* value) {
    return [value](QWidget& dialog) {
      SetField(dialog, "value", value);
      Press(dialog, "ok");
    };
  };
  EXPECT_EQ(EditPreference(Preference(58), enter(L"7")), IDCANCEL);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find(L"parameters are kept"), std::wstring::npos);
  EXPECT_EQ(Parameters()[L"UPDTHRD"], L"5");
  EXPECT_TRUE(Commands().empty());

  // PARAMTR changes; the service takes it up at its next reload.
  db().execute(engine() == tolmira::odbc::Engine::sqlite ? L"DROP TRIGGER KEEP_PARAMTR"
                                                         : L"DROP TRIGGER KEEP_PARAMTR ON PARAMTR");
  // With the PARAMTR trigger gone, only the RTPEND insert is refused. The warning carries that
  // trigger's text, yet UPDTHRD already reads 8.
  tolmira::testing::refuse_writes(db(), engine(), L"KEEP_RTPEND", L"INSERT", L"RTPEND", L"no commands");
  boxes_.clear();
  EXPECT_EQ(EditPreference(Preference(58), enter(L"8")), IDCANCEL);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find(L"no commands"), std::wstring::npos);
  EXPECT_EQ(Parameters()[L"UPDTHRD"], L"8");
}

// Opens kind 58 through the scope's handler. One information box asks for a service restart, the
// value is stored, and the result list shows it in column 1 of the item's row.
TEST_P(PreferenceDialogTest, SimultaneousUpdatesAskForARestartThenTheListShowsTheValue) {
  std::vector<scope_testing::DialogShown> shown;
  // The steps answer the information box that OK raises and record it in shown.
  DriveNextDialog([&](QWidget& dialog) {
    SetField(dialog, "value", L"12");
    scope_testing::AnswerNextDialog("ok", shown);
    Press(dialog, "ok");
  });
  scope_->OnPreferenceProperties(Preference(58), 58);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Tolmira Information");
  EXPECT_EQ(shown[0].text, L"Note: you must restart the Tolmira Service before these changes will take effect.");
  EXPECT_EQ(Parameters()[L"UPDTHRD"], L"12");
  // The folder's list was read again.
  int row = 0;
  // The item's row in the result list is its position among the folder's children.
  for (const auto& child : preferences_->Children()) {
    if (child->m_nNodeType == 58) break;
    ++row;
  }
  EXPECT_EQ(driver_->result_text(row, 1), L"12");

  // Any other kind goes without the note.
  DriveNextDialog([&](QWidget& dialog) {
    SetField(dialog, "value", L"9");
    Press(dialog, "ok");
  });
  // Kind 62 stores its value without a further information box or any warning.
  scope_->OnPreferenceProperties(Preference(62), 62);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(Parameters()[L"WOLDELAY"], L"9");
  EXPECT_TRUE(boxes_.empty());
}

// The fields load from the record. An emptied time-out stores 0, an over-long Get community is cut
// to its first 16 characters, and every other column is written back as it was. No LOG action
// contains the communities.
TEST_P(PreferenceDialogTest, SNMPSettingsWriteTheWholeRecordBackAndNeverLogTheCommunities) {
  db().execute(L"UPDATE PARAMTR SET SNMPQRYRTRY = 3, SNMPQRYTIMEOUT = 5, SNMPGETCMNT = 'public', "
               L"SNMPSETCMNT = 'private'");
  db().execute(L"UPDATE LOGOPTIONS SET PARAMETERS = 1");
  std::map<std::wstring, std::wstring> expected = Parameters();
  const std::wstring getCommunity = L"Gx7-read-secret1";  // 16 characters
  const std::wstring setCommunity = L"Sx9-write-secret";
  std::vector<std::wstring> fields;
  DriveNextDialog([&](QWidget& dialog) {
    for (const char* name : {"retries", "timeout", "getCommunity", "setCommunity"}) {
      fields.push_back(dialog.findChild<QLineEdit*>(name)->text().toStdWString());
    }
    SetField(dialog, "timeout", L"");
    // The field's maximum length drops the appended suffix.
    SetField(dialog, "getCommunity", getCommunity + L"-too-long");
    SetField(dialog, "setCommunity", setCommunity);
    Press(dialog, "ok");
  });
  scope_->OnSNMPSettings();
  EXPECT_EQ(fields, (std::vector<std::wstring>{L"3", L"5", L"public", L"private"}));
  expected[L"SNMPQRYTIMEOUT"] = L"0";
  expected[L"SNMPGETCMNT"] = getCommunity;
  expected[L"SNMPSETCMNT"] = setCommunity;
  EXPECT_EQ(Parameters(), expected);
  EXPECT_EQ(Commands(), std::vector<std::wstring>{kRefreshParameters});
  // LOGOPTIONS PARAMETERS was turned on above, so the change is logged at all.
  const std::vector<std::wstring> logged = Rows(L"SELECT ACTION FROM LOG");
  EXPECT_FALSE(logged.empty()) << "the change is audited";
  for (const std::wstring& action : logged) {
    EXPECT_EQ(action.find(L"secret"), std::wstring::npos) << QString::fromStdWString(action).toStdString();
  }
  EXPECT_TRUE(boxes_.empty());
}

// The table lists the boxes out of their shown order with alternate columns set, so each box is
// shown to read its own column. All boxes are then cleared, and every column must read 0.
TEST_P(PreferenceDialogTest, LoggingOptionsShowEachCategoryAndStoreTheBoxes) {
  // Object names of the boxes with their columns; every second column on.
  const std::pair<const char*, const wchar_t*> boxes[] = {
      {"userPermissionChanges", L"USERPERMISS"}, {"subnetChanges", L"SUBNET"},
      {"clientGroupChanges", L"CLNTMGRGRPS"},    {"logConfiguration", L"LOGCONFIG"},
      {"preferenceChanges", L"PARAMETERS"},      {"clientDiscovery", L"CLNTDISC"},
      {"manuallyAddedClients", L"CLNTMANADD"},   {"clientDeletion", L"CLNTDEL"},
      {"softwarePackageChanges", L"SWPKGREG"},   {"softwarePackageStatusChanges", L"SWPKGSTAT"},
      {"softwareCategoryStatusChanges", L"SWCATSTAT"}, {"logArchiving", L"LOGARCH"},
      {"scheduledUpdates", L"SCHEDUPD"},         {"updateChanges", L"MODUPD"},
      {"updateStatusChanges", L"UPDSTATUS"},
  };
  for (std::size_t i = 0; i < std::size(boxes); ++i) {
    // i % 2 sets the odd-indexed columns to 1 and the even ones to 0.
    db().execute(L"UPDATE LOGOPTIONS SET " + std::wstring(boxes[i].second) + L" = ?", {static_cast<int>(i % 2)});
  }
  std::vector<bool> checked;
  DriveNextDialog([&](QWidget& dialog) {
    for (const auto& [name, column] : boxes) {
      auto* box = dialog.findChild<QCheckBox*>(name);
      checked.push_back(box->isChecked());
      box->setChecked(false);
    }
    Press(dialog, "ok");
  });
  scope_->OnLoggingOptions(Preference(57));
  ASSERT_EQ(checked.size(), std::size(boxes));
  for (std::size_t i = 0; i < checked.size(); ++i) EXPECT_EQ(checked[i], i % 2 == 1) << boxes[i].first;
  for (const auto& [name, column] : boxes) {
    EXPECT_EQ(Rows(L"SELECT " + std::wstring(column) + L" FROM LOGOPTIONS").at(0), L"0") << name;
  }
  EXPECT_TRUE(Commands().empty()) << "no real-time command follows";
  EXPECT_TRUE(boxes_.empty());
}

// Neither dialog opens without its pointers. CDlgLogging reports the null handle from its
// constructor and CDlgEditPrefs from OnInitDialog, giving exactly two error boxes and DoModal -1
// each.
TEST_P(PreferenceDialogTest, ADialogWithoutItsPointersDoesNotOpen) {
  quillane::CDlgLogging logging(nullptr, scope_);
  EXPECT_EQ(logging.DoModal(), -1);
  quillane::CDlgEditPrefs prefs(nullptr, scope_);
  EXPECT_EQ(prefs.DoModal(), -1);
  ASSERT_EQ(boxes_.size(), 2u);
  for (const auto& box : boxes_) {
    EXPECT_EQ(box.text, kNullPointerText);
    EXPECT_EQ(box.caption, L"Tolmira Error");
  }
}

// Pressing Help passes the dialog's topic, with a "::/" prefix, to the console's help.
TEST_P(PreferenceDialogTest, HelpShowsTheTopicOfTheHelpFile) {
  DriveNextDialog([](QWidget& dialog) { Press(dialog, "help"); });
  scope_->OnSNMPSettings();
  ASSERT_FALSE(driver_->console().help_topics().empty());
  EXPECT_EQ(driver_->console().help_topics().back(), L"::/Configuration Manager/Preferences/SNMP_Settings.htm");
}

}  // namespace

// Instantiates the parameterized suite over the database engines.
TOLMIRA_DB_TEST_SUITE(PreferenceDialogTest);
