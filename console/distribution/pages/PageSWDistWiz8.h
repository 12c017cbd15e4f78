#pragma once
// The when page (346): now, at the client's next boot, or at a date and
// time that is not earlier than the moment the page was first shown.
#include "console/distribution/pages/DistWizPage.h"
#include "platform/time/datetime.h"

class QButtonGroup;
class QDateEdit;
class QTimeEdit;

namespace quillane::distribution {

class CPageSWDistWiz8 : public CDistWizPage {
 public:
  explicit CPageSWDistWiz8(CSheetSWDistWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;

 private:
  QButtonGroup* m_choices;
  QDateEdit* m_date;
  QTimeEdit* m_time;
  // The moment the page was first shown.
  tolmira::time::DateTime m_shownAt = tolmira::time::DateTime::null();
};

}  // namespace quillane::distribution
