#pragma once
// "Set IP Range" (371): adds or edits one IP range for discovery without
// UDP broadcast. Ranges live in IPRanges.txt on the MASTER share, kept in
// the console's order; the range covers addresses of one /24 network, so
// only the last octet of its end is typed.
#include <QDialog>
#include <array>
#include <string>

#include "console/tree/IPRangeInfo.h"

class CComponentData;
class CNode;
class QLineEdit;

namespace quillane {

inline constexpr int IDD_IP_RANGE = 371;

// The bounds of the last octet of both addresses on OK: the hosts of a /24
// network, without its network and broadcast addresses.
inline constexpr int kFirstHostOctet = 1;
inline constexpr int kLastHostOctet = 254;

class CDlgIPRange : public QDialog {
 public:
  // Edits the range of a range node (type 71); any other node adds a range.
  CDlgIPRange(CNode* node, CComponentData* componentData, QWidget* parent = nullptr);

  // IDOK when IPRanges.txt was rewritten, or an edit left the range as it
  // was; IDCANCEL when cancelled or when the dialog could not open.
  int DoModal();

 protected:
  void accept() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool OnInitDialog();
  void OnStartChanged(int index);
  void OnStartLeft(int index);
  void OnFinishChanged();
  void FocusField(QLineEdit* field);
  int Octet(const QLineEdit* field) const;
  tag_IPRANGEINFO EnteredRange() const;

  CNode* node_ = nullptr;
  CComponentData* componentData_ = nullptr;
  bool edit_ = false;
  std::array<QLineEdit*, 4> start_{};
  std::array<QLineEdit*, 4> finish_{};
  bool updating_ = false;
};

}  // namespace quillane
