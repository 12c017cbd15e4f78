#pragma once
// The image registry page (367), shown for a configurable image: whether
// the image's registry replaces each client's or is appended to it, and
// the registry entries (the exclusions of the template Psnmp.tpl) that must
// not be changed. Next makes the wizard's customised copy of the package:
// the registry file filtered without the ticked entries, the configuration
// line with the choice, the copy registered as a hidden package.
#include <string>
#include <vector>

#include "console/distribution/ImageFilter.h"
#include "console/distribution/pages/DistWizPage.h"

class QRadioButton;

namespace quillane {
class CTreeCtrlX;
}

namespace quillane::distribution {

inline constexpr int IDC_REPLACE = 365;
inline constexpr int IDC_APPEND = 366;
inline constexpr int IDC_EXCLUSION_TREE = 247;

class CPageSWDistWiz3A : public CDistWizPage {
 public:
  explicit CPageSWDistWiz3A(CSheetSWDistWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;
  // A copy made for another package must not be used again.
  int OnWizardBack() override;
  // Stops a copy being made and removes the copy.
  void OnCancel() override;

 private:
  // The choice and the exclusions preset from the configuration line and
  // the template; false (after its box) when the page cannot be set up.
  bool SetUp();
  // PageSWDistWiz3ANext.cpp: the customised copy; false after its box.
  bool CustomizeImageCopy();
  // The configuration line of the copy's script, rewritten with the
  // choice; the registry file's path inside the package folder in
  // `registryFile`.
  bool RewriteConfigLine(const std::wstring& copyScript, std::wstring& registryFile);
  // The paths the filter gets: the copy's registry file, taken afresh from
  // the package's, and the exclusion template.
  bool PrepareRegistryFiles(const std::wstring& registryFile, FilterPaths& paths);
  bool RegisterCopy(const std::wstring& copyScript);
  void Warn(const std::wstring& text);

  QRadioButton* m_replace;
  QRadioButton* m_append;
  CTreeCtrlX* m_tree;
  // The buttons of this activation, restored after a failed Next.
  unsigned m_buttons = 0;
  // The configuration line the page was set up for.
  std::wstring m_setUpLine;
  bool m_bSetUp = false;
};

}  // namespace quillane::distribution
