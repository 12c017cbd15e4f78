// The refresh that handlers run after their dialog changed what the current
// node lists.
#include "console/result/Component.h"
#include "console/scope/ComponentData.h"

void CComponentData::RefreshCurrentNode() {
  if (m_pComponent != nullptr && m_pCurrentNode != nullptr) m_pComponent->RefreshNode(m_pCurrentNode);
}
