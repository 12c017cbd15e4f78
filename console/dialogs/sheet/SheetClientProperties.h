#pragma once
// CSheetClientProperties: the modeless, resizable properties of one client,
// with up to four read-only pages (information, software packages, log
// history, diagnostics). The scope pane keeps the open sheets; a sheet
// leaves that list and deletes itself when its window closes.
#include <memory>
#include <string>

#include "dbserver/operations/Records.h"
#include "platform/ui/resizable_property_sheet.h"

class CComponentData;
class CNode;
class DbConnection;

namespace quillane {

class CSheetClientProperties : public CResizablePropertySheet {
 public:
  // The packages and diagnostics pages only with their flags.
  CSheetClientProperties(const std::wstring& caption, bool packagesPage, bool diagnosticsPage,
                         QWidget* parent = nullptr);
  ~CSheetClientProperties() override;

  void SetScope(CComponentData* scope) { scope_ = scope; }
  // The client's node. The sheet keeps a copy of what its pages read (the
  // client record, the database handle, the MASTER repository path), since
  // the tree may be rebuilt while the sheet is open.
  void SetNode(CNode* node);
  CComponentData* Scope() const { return scope_; }
  // Whether the sheet shows the client of `node`: the same client (by its
  // MAC address) of the same database, since the tree may have been
  // rebuilt with new nodes since the sheet opened.
  bool BelongsTo(const CNode* node) const;
  // The client record; null without a client node.
  const CLIENTINFO* Client() const { return client_.get(); }
  DbConnection* GetDatabaseHandle() const { return handle_; }
  // The database node whose handle the pages use; the sheet closes with it.
  const CNode* DatabaseNode() const { return databaseNode_; }
  const std::wstring& RepositoryPath() const { return repository_; }
  // Whether the sheet's own initialisation has run.
  bool Initialised() const { return initialised_; }
  // Whether the window is still open (a closed sheet is deleted soon after).
  bool WindowOpen() const;

 protected:
  // Adds the minimise and maximise boxes, then initialises the first page.
  bool OnInitDialog() override;

 private:
  CComponentData* scope_ = nullptr;
  std::unique_ptr<CLIENTINFO> client_;
  DbConnection* handle_ = nullptr;
  const CNode* databaseNode_ = nullptr;
  std::wstring repository_;
  bool initialised_ = false;
};

}  // namespace quillane
