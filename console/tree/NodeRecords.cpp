// The record setters of CNode: each keeps its own copy of the caller's
// record and, where the record names the node, renames it.
#include "console/tree/Node.h"

namespace {

// Copies `info` into the node's record of that kind, making it on first use.
template <typename Record>
Record& Keep(std::unique_ptr<Record>& slot, const Record& info) {
  if (!slot) slot = std::make_unique<Record>();
  *slot = info;
  return *slot;
}

}  // namespace

void CNode::SetClientInfo(const CLIENTINFO& info) {
  CLIENTINFO& kept = Keep(m_pClientInfo, info);
  for (std::size_t group = 3; group < kept.GROUP.size(); ++group) kept.GROUP[group].clear();
  SetName(info.CLNAME);
}

void CNode::SetViewInfo(const tag_VIEWINFO& info) {
  Keep(m_pViewInfo, info);
  SetName(info.VIEWNAME);
}

void CNode::SetPermissionInfo(const PERMISSINFO& info) {
  Keep(m_pPermissionInfo, info);
  SetName(info.USERID);
}

void CNode::SetCategoryInfo(const SWCATINFO& info) {
  Keep(m_pCategoryInfo, info);
  SetName(info.SWPKGCAT);
}

void CNode::SetPackageInfo(const SWPKGINFO& info) {
  Keep(m_pPackageInfo, info);
  SetName(info.SWPKGNAM);
}

void CNode::SetUpdateInfo(const tag_UPDATEINFO& info) {
  Keep(m_pUpdateInfo, info);
  SetName(info.CLNAME);
}

void CNode::SetGroupTypeInfo(const GROUPTYPEINFO& info) {
  Keep(m_pGroupTypeInfo, info);
  SetName(info.GROUPDSC);
}

void CNode::SetSubnetInfo(const SUBNETINFO& info) {
  Keep(m_pSubnetInfo, info).SWREP = SWREPINFO{};
  SetName(info.SUBNET);
}

void CNode::SetIPRangeInfo(const tag_IPRANGEINFO& info) {
  Keep(m_pIPRangeInfo, info);
  SetName(info.StartAddress);
}

void CNode::SetLogReportInfo(const LOGREPORTINFO& info) {
  Keep(m_pLogReportInfo, info);
  SetName(info.NAME);
}

void CNode::SetClientReportInfo(const CLIENTREPORTINFO& info) {
  Keep(m_pClientReportInfo, info);
  SetName(info.NAME);
}

void CNode::SetDefImageInfo(const DEFIMAGEINFO& info) { Keep(m_pDefImageInfo, info); }

void CNode::SetRepositoryInfo(const SWREPINFO& info) { Keep(m_pRepositoryInfo, info); }

void CNode::SetPreferenceInfo(const PREFERENCEINFO& info) { Keep(m_pPreferenceInfo, info); }
