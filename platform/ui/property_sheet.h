#pragma once
// A property sheet: a dialog whose pages sit on a tab control above the
// standard buttons OK, Cancel, Apply and Help, each reachable by its
// dialog id. In wizard mode the tabs are hidden, the pages follow one
// another through Back and Next (or the page a handler names), and the run
// ends with Finish or Cancel.
#include <QDialog>
#include <QWidget>
#include <string>
#include <string_view>

class QTabWidget;

namespace tolmira::ui {

inline constexpr int IDOK_BUTTON = 1;
inline constexpr int IDCANCEL_BUTTON = 2;
inline constexpr int IDHELP_BUTTON = 9;
inline constexpr int ID_TAB_CONTROL = 12320;
inline constexpr int ID_APPLY_NOW = 12321;
inline constexpr int ID_WIZBACK = 12323;
inline constexpr int ID_WIZNEXT = 12324;
inline constexpr int ID_WIZFINISH = 12325;
// The etched line above a wizard's buttons.
inline constexpr int ID_WIZARD_LINE = 12326;

// The wizard buttons that SetWizardButtons offers: Back and Next enabled,
// Finish in place of Next, enabled or shown disabled.
inline constexpr unsigned PSWIZB_BACK = 0x1;
inline constexpr unsigned PSWIZB_NEXT = 0x2;
inline constexpr unsigned PSWIZB_FINISH = 0x4;
inline constexpr unsigned PSWIZB_DISABLEDFINISH = 0x8;

// What a wizard page's Back or Next handler answers besides a dialog id.
inline constexpr int kWizardAdjacentPage = 0;
inline constexpr int kWizardStay = -1;

class PropertySheet;

class PropertyPage : public QWidget {
 public:
  // `dialogId` names the page for a wizard's Back and Next handlers.
  explicit PropertyPage(std::wstring_view caption, int dialogId = 0);

  std::wstring Caption() const { return caption_; }
  int DialogId() const { return dialog_id_; }
  // The sheet the page was added to, or null.
  PropertySheet* Sheet() const;

  // Runs each time the page becomes the active one.
  virtual void OnSetActive() {}

  // Wizard mode. Next and Back answer kWizardAdjacentPage (the page after
  // or before this one), kWizardStay, or the dialog id of the page to show.
  virtual int OnWizardNext() { return kWizardAdjacentPage; }
  virtual int OnWizardBack() { return kWizardAdjacentPage; }
  // True lets Finish end the run.
  virtual bool OnWizardFinish() { return true; }
  // Asked on the active page when Cancel is pressed; false keeps the sheet.
  virtual bool OnQueryCancel() { return true; }
  // Runs on every page that was ever active, once the run is cancelled.
  virtual void OnCancel() {}

 private:
  friend class PropertySheet;
  std::wstring caption_;
  int dialog_id_;
  bool was_active_ = false;
};

class PropertySheet : public QDialog {
 public:
  explicit PropertySheet(std::wstring_view caption, QWidget* parent = nullptr);

  // The sheet owns its pages; the first one added is active.
  void AddPage(PropertyPage* page);
  int PageCount() const;
  PropertyPage* Page(int index) const;
  PropertyPage* ActivePage() const;
  void SetActivePage(int index);
  QTabWidget* TabControl() const { return tabs_; }
  // The page with that dialog id, or -1.
  int PageIndexOfId(int dialogId) const;

  // Before Create: the sheet runs as a wizard. DoModal then answers
  // ID_WIZFINISH or IDCANCEL_BUTTON.
  void SetWizardMode();
  bool IsWizard() const { return wizard_; }
  void SetWizardButtons(unsigned flags);

  // Lays the sheet out, runs OnInitDialog and activates the first page,
  // once; the result of OnInitDialog.
  bool Create();
  // Create, then shows the sheet, active and with the keyboard in the first
  // field of its page, and runs it modally until EndDialog; its result.
  // Hiding the sheet does not end the run.
  int DoModal();
  void EndDialog(int result) { done(result); }

  // Cancel, Escape and the window's close button in wizard mode: the active
  // page may keep the sheet open.
  void reject() override;

 protected:
  // Runs once, before the sheet is first shown.
  virtual bool OnInitDialog() { return true; }

 private:
  void MoveToPage(int index);
  void WizardStep(int answer, int adjacentIndex);
  void ShowActiveCaption();

  std::wstring caption_;
  QTabWidget* tabs_;
  bool wizard_ = false;
  bool created_ = false;
  bool init_result_ = false;
};

}  // namespace tolmira::ui
