#pragma once
// A property sheet: a dialog whose pages sit on a tab control above the
// standard buttons OK, Cancel, Apply and Help, each reachable by its
// dialog id.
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

class PropertyPage : public QWidget {
 public:
  explicit PropertyPage(std::wstring_view caption);

  std::wstring Caption() const { return caption_; }
  // Runs each time the page becomes the active one.
  virtual void OnSetActive() {}

 private:
  std::wstring caption_;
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

  // Lays the sheet out and runs OnInitDialog, once; its result.
  bool Create();
  // Create, then shows the sheet and runs it modally until EndDialog; its
  // result. Hiding the sheet does not end the run.
  int DoModal();
  void EndDialog(int result) { done(result); }

 protected:
  // Runs once, before the sheet is first shown.
  virtual bool OnInitDialog() { return true; }

 private:
  QTabWidget* tabs_;
  bool created_ = false;
  bool init_result_ = false;
};

}  // namespace tolmira::ui
