#pragma once
// CPaneCommands: the commands as the panes reach them. The context-menu
// commands, deletion, properties, a package dropped on a group, opening a
// database and the client commands open dialogs and wizards, which sit on
// floors above the scope and result panes; the panes and the dialogs' floor
// hand such work up through this interface alone, never by naming a
// function defined above them. The commands floor implements it
// (commands/ConsoleCommands.cpp), where the scope pane's constructor is
// defined too and installs it: every scope pane has its commands.
#include "dbserver/com/IDatabaseComponent.h"
#include "platform/mmc/mmc.h"

class CComponent;
class CComponentData;
class CNode;

class CPaneCommands {
 public:
  // A command of the scope pane's context menu (always S_FALSE).
  virtual HRESULT ScopeCommand(CComponentData& scope, long command) = 0;
  // The deletion of the scope item of a data object (MMCN_DELETE).
  virtual void DeleteScopeItem(CComponentData& scope, IDataObject* dataObject) = 0;
  // Opening a database node: true when it is open.
  virtual bool OpenDatabase(CComponentData& scope, CNode* node) = 0;
  // The connection of the record, with one credential prompt.
  virtual DbConnection* ConnectDatabase(CComponentData& scope, IDatabaseComponent& database,
                                        DBCONNECTINFO& info) = 0;
  // The database set-up wizard.
  virtual void RunDatabaseWizard(CComponentData& scope) = 0;
  // The repair of a missing MASTER repository: true when repaired.
  virtual bool RepairRepository(CComponentData& scope, CNode* node) = 0;
  // Closes the open client sheets of a database, or every one without one.
  virtual void CloseClientSheets(CComponentData& scope, const CNode* databaseNode) = 0;
  // The properties of a node or result item; none means the current node.
  virtual void Properties(CComponentData& scope, CNode* node) = 0;
  // The distribution wizard for a package dropped on a group.
  virtual void DistributePackage(CComponentData& scope, const CNode* package, CNode* group) = 0;
  // A client command of the result pane by its identifier.
  virtual HRESULT ClientCommand(CComponent& result, long command, CNode* node) = 0;
  // The deletion of the result items of a data object (MMCN_DELETE).
  virtual HRESULT DeleteResultItems(CComponent& result, IDataObject* dataObject) = 0;

 protected:
  ~CPaneCommands() = default;
};
