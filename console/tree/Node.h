#pragma once
// CNode: the one node class of the console tree. The console root, each
// database, every folder and every result item (client, package, update,
// user, log entry ...) is a node. A node is its own MMC cookie: the value
// handed to MMC for a scope or result item is the node's address.
//
// The root node belongs to the scope pane; every other node belongs to its
// parent's child array. The root's scope item is the snap-in's static node,
// under which the database nodes are inserted. A node holds at most one
// record of each kind, made the first time its setter runs and freed with
// the node. Nodes live on the console's user-interface thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/tree/IPRangeInfo.h"
#include "console/tree/NodeInfo.h"
#include "console/tree/PreferenceInfo.h"
#include "dbserver/com/IDatabaseComponent.h"
#include "platform/com/hresult.h"
#include "platform/mmc/mmc_types.h"

inline constexpr int kNodeColumnCount = 21;

class CNode {
 public:
  // Cookie -1, reserved fields 1 and 2, image 2, everything else empty.
  CNode();
  // A database node with an open handle closes it through the application's
  // database object; when its server is a path on a share (\\host\share\...)
  // the connection to the folder holding it is cancelled. Then the records
  // and the children go.
  ~CNode();
  CNode(const CNode&) = delete;
  CNode& operator=(const CNode&) = delete;

  // Takes cookie, types, parent, reserved fields, image, name and description
  // from the header and clears the scope item.
  void SetNodeInfo(const NODEINFO& info);
  // The reverse copy (the scope item is not part of the header).
  void GetNodeInfo(NODEINFO& info) const;

  // Appends the child, which this node then owns. A child of any type but the
  // root and a database takes this node's database handle and database node.
  CNode* AddChild(std::unique_ptr<CNode> child);
  // Takes the first child equal to `child` out of the array and hands it to
  // the caller; null when it is not a child.
  std::unique_ptr<CNode> RemoveChild(const CNode* child);
  void GetChildCount(int& count) const;
  // S_OK with the child; S_FALSE with null when there are no children;
  // E_INVALIDARG with null for an index outside the children.
  HRESULT GetChild(int index, CNode*& child) const;
  // Destroys every child (and theirs) and empties the array.
  void DeleteChildren();
  const std::vector<std::unique_ptr<CNode>>& Children() const { return m_children; }

  // Column 0 to 20; any other index is refused with false and writes nothing.
  bool SetColumnText(int index, const std::wstring& text);
  // The number formatted with "%i".
  bool SetColumnNumber(int index, int number);
  const std::wstring& GetColumnText(int index) const;

  // The node's own copy of the connection record; with `endWithBackslash`
  // its MASTER repository path ends with a backslash. The node becomes its
  // own database node.
  void SetConnectInfo(const DBCONNECTINFO& info, bool endWithBackslash);
  // Database nodes: ends `path` with a backslash (the caller's text too) and
  // stores it as the MASTER repository path of the connection record. False
  // when the node has no connection record. An empty path stays empty.
  bool SetRepositoryPath(std::wstring& path);

  // Record setters: copy the caller's record and, where the record names the
  // node, rename it.
  void SetClientInfo(const CLIENTINFO& info);            // CLNAME; GROUP4 to GROUP6 stay empty
  void SetViewInfo(const tag_VIEWINFO& info);            // VIEWNAME
  void SetPermissionInfo(const PERMISSINFO& info);       // USERID
  void SetCategoryInfo(const SWCATINFO& info);           // SWPKGCAT
  void SetPackageInfo(const SWPKGINFO& info);            // SWPKGNAM
  void SetUpdateInfo(const tag_UPDATEINFO& info);        // the client name
  void SetGroupTypeInfo(const GROUPTYPEINFO& info);      // GROUPDSC
  void SetSubnetInfo(const SUBNETINFO& info);            // SUBNET; its repository is not copied
  void SetIPRangeInfo(const tag_IPRANGEINFO& info);      // the start address
  void SetLogReportInfo(const LOGREPORTINFO& info);      // NAME
  void SetClientReportInfo(const CLIENTREPORTINFO& info);  // NAME
  void SetDefImageInfo(const DEFIMAGEINFO& info);        // name unchanged
  void SetRepositoryInfo(const SWREPINFO& info);         // name unchanged
  void SetPreferenceInfo(const PREFERENCEINFO& info);    // name unchanged

  // Among the children of this node's database node, the first of `type`;
  // when `childType` is not 0, then that node's first child of `childType`.
  // Null when either is missing.
  CNode* FindNode(std::int32_t type, std::int32_t childType) const;

  // The web-view-once flag, cleared.
  bool TakeWebViewFlag();

  MMC_COOKIE m_cookie = -1;
  std::int32_t m_nNodeType = 0;
  wchar_t m_szName[kNodeNameChars] = {};
  std::int32_t m_nReserved1 = 1;
  std::int32_t m_nReserved2 = 2;
  std::int32_t m_nChildItemType = 0;
  HSCOPEITEM m_hScopeItem = 0;
  wchar_t m_szDescription[kNodeDescriptionChars] = {};
  CNode* m_pParent = nullptr;
  CNode* m_pDatabaseNode = nullptr;
  bool m_bExpanded = false;
  bool m_bChildrenBuilt = false;
  bool m_bWebViewOnce = false;
  std::int32_t m_nImage = 2;
  DbConnection* m_pDatabaseHandle = nullptr;
  std::array<std::wstring, kNodeColumnCount> m_columns;
  std::wstring m_webAddress;
  bool m_bViewsChanged = false;

  // The records; null until their setter runs.
  std::unique_ptr<DBCONNECTINFO> m_pConnectInfo;
  std::unique_ptr<CLIENTINFO> m_pClientInfo;
  std::unique_ptr<tag_VIEWINFO> m_pViewInfo;
  std::unique_ptr<PERMISSINFO> m_pPermissionInfo;
  std::unique_ptr<SWCATINFO> m_pCategoryInfo;
  std::unique_ptr<SWPKGINFO> m_pPackageInfo;
  std::unique_ptr<tag_UPDATEINFO> m_pUpdateInfo;
  std::unique_ptr<GROUPTYPEINFO> m_pGroupTypeInfo;
  std::unique_ptr<SUBNETINFO> m_pSubnetInfo;
  std::unique_ptr<LOGREPORTINFO> m_pLogReportInfo;
  std::unique_ptr<CLIENTREPORTINFO> m_pClientReportInfo;
  std::unique_ptr<DEFIMAGEINFO> m_pDefImageInfo;
  std::unique_ptr<SWREPINFO> m_pRepositoryInfo;
  std::unique_ptr<tag_IPRANGEINFO> m_pIPRangeInfo;
  std::unique_ptr<PREFERENCEINFO> m_pPreferenceInfo;

 private:
  void SetName(const std::wstring& name);
  void CloseDatabase();

  std::vector<std::unique_ptr<CNode>> m_children;
};
