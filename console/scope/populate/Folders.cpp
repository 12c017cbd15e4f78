// The fixed folders: the five managers below an open database, the error
// node of a database without its MASTER repository, the two report folders
// and the configuration folders. None reads a list from the database.
#include <span>

#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"

namespace {

bool Announced(const NodeTypeDef& def) { return def.kind == NodeKind::scope; }

}  // namespace

void CComponentData::AddManagerNodes(CNode* node) {
  if (node == nullptr) return;
  const std::optional<tag_VIEWINFO> view = GetCurrentViewInfo(true, node);
  for (const std::int32_t type : ManagerFolderOrder()) {
    const NodeTypeDef def = *FindNodeType(type);
    std::int32_t childItemType = def.childItemType;
    if (type == NODETYPE_CLIENT_MANAGER && view) childItemType = ClientManagerChildItemType(view->LEVELS);
    AddChildNode(node, type, std::wstring(def.name), std::wstring(def.description), def.image, childItemType, true,
                 Announced(def));
  }
}

void CComponentData::AddErrorNode(CNode* node, int stringId) {
  if (node == nullptr) return;
  // The one error node is the missing MASTER repository's.
  const NodeTypeDef def = *FindNodeType(NODETYPE_MISSING_REPOSITORY);
  if (def.nameId != stringId) return;
  AddChildNode(node, def.type, std::wstring(def.name), std::wstring(def.description), def.image, 0, true, false);
}

void CComponentData::AddReportFolders(CNode* node) {
  if (node == nullptr) return;
  for (const std::int32_t type : ReportFolderOrder()) {
    const NodeTypeDef def = *FindNodeType(type);
    AddChildNode(node, type, std::wstring(def.name), std::wstring(def.description), def.image, def.childItemType,
                 true, true);
  }
}

void CComponentData::AddConfigurationFolders(CNode* node) {
  if (node == nullptr) return;
  for (const std::int32_t type : ConfigurationFolderOrder()) {
    const NodeTypeDef def = *FindNodeType(type);
    AddChildNode(node, type, std::wstring(def.name), std::wstring(def.description), def.image, def.childItemType,
                 true, false);
  }
}
