/*
 * Completes a package node that the caller has already added to the tree: its record, its
 * description, an image chosen by the active flag and five columns. The && chain stops at the
 * first column that cannot be set, leaving the later columns unwritten and returning false.
 */
#include "console/scope/populate/PackageItem.h"

#include "console/scope/populate/ColumnTexts.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/bounded_copy.h"

namespace {

// Strings 700 and 701.
constexpr const wchar_t* kActive = L"Active";
constexpr const wchar_t* kInactive = L"Inactive";

}  // namespace

bool FillPackageItem(CNode& item, const SWPKGINFO& row) {
  const bool active = row.ACTIVE != FALSE;
  item.SetPackageInfo(row);
  tolmira::text::copy_bounded(item.m_szDescription, std::wstring_view(row.SWPKGDSC));
  item.m_nImage = PackageImage(active);
  return item.SetColumnText(0, row.SWPKGNAM) && item.SetColumnText(1, row.SWPKGDSC) &&
         item.SetColumnText(2, active ? kActive : kInactive) && item.SetColumnText(3, DateColumnText(row.CREATETIME)) &&
         item.SetColumnText(4, row.CLNAME);
}
