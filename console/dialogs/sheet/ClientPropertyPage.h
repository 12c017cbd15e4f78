#pragma once
// What the client sheet's pages share: the sheet they belong to, one control
// that fills the page and stretches with it, and an initialisation that
// runs the first time the page is shown.
#include <QPointer>

#include "platform/ui/resizable_property_sheet.h"

class IDatabaseComponent;
struct CLIENTINFO;

namespace quillane {

class CSheetClientProperties;

class CClientPropertyPage : public tolmira::ui::PropertyPage {
 public:
  CClientPropertyPage(CSheetClientProperties* sheet, int templateId, std::wstring_view caption);

  void OnSetActive() override;
  CSheetClientProperties* Sheet() const { return sheet_; }

 protected:
  // Runs once, the first time the page is shown on an initialised sheet.
  virtual void OnInitPage() = 0;
  // The control that fills the page.
  void SetPageControl(QWidget* control);
  void resizeEvent(QResizeEvent* event) override;
  // The sheet's client record, and the database object; without either
  // the null-pointer box and null.
  const CLIENTINFO* RequireClient() const;
  IDatabaseComponent* RequireDatabase() const;

 private:
  QPointer<CSheetClientProperties> sheet_;
  QWidget* control_ = nullptr;
  CDlgItemResizer resizer_;
  bool registered_ = false;
  bool initialised_ = false;
};

}  // namespace quillane
