// The IP Ranges folder: one item per range of IPRanges.txt on the MASTER
// share.
#include "console/scope/ComponentData.h"
#include "console/scope/shares/IPRangeList.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

bool CComponentData::PopulateIPRanges(CNode* node) {
  std::list<tag_IPRANGEINFO> ranges;
  if (!ReadIPRangeFile(node, quillane::kIPRangesFileName, ranges)) return false;
  const NodeTypeDef def = *FindNodeType(NODETYPE_IP_RANGE);
  for (const tag_IPRANGEINFO& range : ranges) {
    const std::wstring text = tolmira::text::format(L"%s - %s", range.StartAddress, range.EndAddress);
    CNode* item = AddChildNode(node, NODETYPE_IP_RANGE, text, tolmira::text::format(L"IP Range %s", text), def.image,
                               0, false, false);
    // The record names the node by its start; the folder shows the range.
    item->SetIPRangeInfo(range);
    tolmira::text::copy_bounded(item->m_szName, std::wstring_view(text));
    item->SetColumnText(0, range.StartAddress);
    item->SetColumnText(1, range.EndAddress);
  }
  return true;
}
