#pragma once
// "Client Discovery Options" (372): chooses what the next client discovery
// searches, a set of subnets (UDP broadcast) or a set of IP ranges (an
// address walk), and writes the choice into SelectedIPs.txt on the MASTER
// share. The mode confirmed last is remembered while the snap-in is loaded.
#include <QDialog>
#include <list>
#include <string>

#include "console/tree/IPRangeInfo.h"

class CComponentData;
class CNode;
class QRadioButton;

namespace quillane {

inline constexpr int IDD_DISCOVERY_OPTIONS = 372;

class CTreeCtrlX;

class CDlgDiscoveryOptions : public QDialog {
 public:
  CDlgDiscoveryOptions(CNode* node, CComponentData* componentData, QWidget* parent = nullptr);

  // IDOK when SelectedIPs.txt was rewritten; IDCANCEL when cancelled or when
  // the dialog could not open.
  int DoModal();
  // After IDOK: true when subnets were chosen, false for IP ranges.
  bool SubnetsPreferred() const { return subnetsPreferred_; }

  // The process-wide mode of the last OK: subnets at first.
  static bool RememberedSubnetsMode();
  static void SetRememberedSubnetsMode(bool subnets);

 protected:
  void accept() override;

 private:
  bool OnInitDialog();
  void FillTree(bool subnets);

  CNode* node_ = nullptr;
  CComponentData* componentData_ = nullptr;
  std::list<std::wstring> subnets_;           // every subnet of the database
  std::list<std::wstring> selectedSubnets_;
  std::list<tag_IPRANGEINFO> selectedRanges_;
  std::list<tag_IPRANGEINFO> ranges_;         // every range of IPRanges.txt
  bool subnetsPreferred_ = true;

  QRadioButton* subnetsMode_ = nullptr;
  QRadioButton* rangesMode_ = nullptr;
  CTreeCtrlX* tree_ = nullptr;
};

}  // namespace quillane
