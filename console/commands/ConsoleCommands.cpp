// The commands as the panes reach them (console/scope/PaneCommands.h): each
// hands the work to the member of the scope or the result pane defined on
// this floor. The scope pane is made here, so that each one has them.
#include "console/app/ModuleLock.h"
#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/scope/PaneCommands.h"
#include "console/tree/NodeTypes.h"

class CConsoleCommands final : public CPaneCommands {
 public:
  HRESULT ScopeCommand(CComponentData& scope, long command) override { return scope.RunMenuCommand(command); }
  void DeleteScopeItem(CComponentData& scope, IDataObject* dataObject) override { scope.OnDelete(dataObject); }
  bool OpenDatabase(CComponentData& scope, CNode* node) override { return scope.OpenDatabase(node); }
  DbConnection* ConnectDatabase(CComponentData& scope, IDatabaseComponent& database, DBCONNECTINFO& info) override {
    return scope.ConnectDatabase(database, info);
  }
  void RunDatabaseWizard(CComponentData& scope) override { scope.RunDatabaseWizard(); }
  bool RepairRepository(CComponentData& scope, CNode* node) override { return scope.OnRepairRepository(node); }
  void CloseClientSheets(CComponentData& scope, const CNode* databaseNode) override {
    scope.CloseClientSheets(databaseNode);
  }
  void Properties(CComponentData& scope, CNode* node) override { scope.OnProperties(node); }
  void DistributePackage(CComponentData& scope, const CNode* package, CNode* group) override {
    scope.RunDistributionWizardFor(package, group);
  }
  HRESULT ClientCommand(CComponent& result, long command, CNode* node) override {
    return result.RunClientCommand(command, node);
  }
  HRESULT DeleteResultItems(CComponent& result, IDataObject* dataObject) override {
    return result.OnDelete(dataObject);
  }
};

namespace {

CConsoleCommands g_commands;

}  // namespace

CComponentData::CComponentData() : m_pCommands(&g_commands) {
  ModuleLock();
  m_root.m_nNodeType = NODETYPE_ROOT;
}
