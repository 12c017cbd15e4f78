#pragma once
// The settings pages of an image (348 ICA, 349 RDP, 350 network): how the
// settings that the image carries are handled when it is distributed. The
// image's settings, each client's own settings, or a package of the
// settings category.
#include "console/distribution/pages/DistWizPage.h"

class CNode;
class QButtonGroup;
class QRadioButton;
class QTreeWidget;

namespace quillane::distribution {

// What one settings page stands for.
struct SettingsKind {
  const wchar_t* name;  // "ICA Settings", ...: also its settings category
  int CSheetSWDistWiz::*choice;
  CNode* CSheetSWDistWiz::*package;
};

class CSettingsPage : public CDistWizPage {
 public:
  CSettingsPage(CSheetSWDistWiz& sheet, int dialogId, const SettingsKind& kind);

  void OnSetActive() override;
  // Stores the choice (and the package for 285); the routing of the
  // page's Next, or kWizardStay.
  int OnWizardNext() override;

 protected:
  virtual int NextPage() const = 0;
  // The network page offers no category.
  void HideCategoryChoice();

 private:
  SettingsKind m_kind;
  QButtonGroup* m_choices;
  QRadioButton* m_categoryChoice;
  QTreeWidget* m_list;
};

class CPageSWDistWiz5 : public CSettingsPage {
 public:
  explicit CPageSWDistWiz5(CSheetSWDistWiz& sheet);

 protected:
  int NextPage() const override;
};

class CPageSWDistWiz6 : public CSettingsPage {
 public:
  explicit CPageSWDistWiz6(CSheetSWDistWiz& sheet);
  int OnWizardBack() override;

 protected:
  int NextPage() const override;
};

class CPageSWDistWiz7 : public CSettingsPage {
 public:
  explicit CPageSWDistWiz7(CSheetSWDistWiz& sheet);
  int OnWizardBack() override;

 protected:
  int NextPage() const override;
};

// Back from the pages after the ICA page: the RDP page, else the ICA page,
// as the image has those settings, else the client page.
int BackPastSettingsPages(const CSheetSWDistWiz& sheet);

}  // namespace quillane::distribution
