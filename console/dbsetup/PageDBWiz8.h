#pragma once
// Page 5 of the database set-up wizard (dialog 357), for a database never
// set up: the subnets it manages. Next stores the whole first set-up (the
// repository path, the users and the subnets) as one change, and hands the
// repository's share account over to the service.
#include <optional>
#include <string>

#include "dbserver/operations/Records.h"
#include "platform/ui/property_sheet.h"

class QLineEdit;
class QListWidget;

namespace quillane {

class CPageDBWiz8 : public tolmira::ui::PropertyPage {
 public:
  CPageDBWiz8();

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  void OnAddSubnet();
  void FillList();

  QListWidget* m_list;
  QLineEdit* m_address;
  QLineEdit* m_mask;
  QLineEdit* m_description;
};

// The subnet of a machine's address and the subnet mask, keyed by its
// broadcast address; none for an address or a mask that is not one.
std::optional<SUBNETINFO> SubnetOf(const std::wstring& address, const std::wstring& mask,
                                   const std::wstring& description);

}  // namespace quillane
