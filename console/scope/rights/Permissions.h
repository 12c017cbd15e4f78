#pragma once
// CPermissions: the rights of the current user of one database, read once
// when the object is built. Commands build a fresh one each time they run,
// so a change of rights takes effect at the next command; the server checks
// rights again where it must, this snapshot only decides what the console
// offers.
#include <functional>
#include <string>

#include "dbserver/com/IDatabaseComponent.h"
#include "platform/base/win_types.h"

// Shows the console's warning box with a text.
using WarningDisplay = std::function<void(const std::wstring& text)>;

class CPermissions {
 public:
  // Reads the rights of the current user of `db` through `database`. When
  // they cannot be read (no interface, the user is not in PERMISS, the table
  // cannot be opened) `showWarning` gets the reason and every flag stays
  // FALSE, so that every guarded command is refused.
  CPermissions(IDatabaseComponent* database, DbConnection* db, const WarningDisplay& showWarning);
  virtual ~CPermissions() = default;

  BOOL ADMIN = FALSE;         // administrator: every right
  BOOL CRTCLVWS = FALSE;      // create and change client views
  BOOL CHGCLGRP = FALSE;      // change client groups
  BOOL CHGCLINFO = FALSE;     // change client information
  BOOL CLSEARCH = FALSE;      // search for clients
  BOOL DELCLNT = FALSE;       // delete clients
  BOOL SWMGR = FALSE;         // software manager
  BOOL CRTSWCAT = FALSE;      // create software categories
  BOOL REGISTER = FALSE;      // register software packages
  BOOL DISTRSW = FALSE;       // distribute software
  BOOL MODPEND = FALSE;       // change pending updates
  BOOL SUBNET = FALSE;        // change subnets
  BOOL REPORT = FALSE;        // create and view reports
  BOOL ARCHIVELOG = FALSE;    // archive the audit log
  BOOL REMOTESDW = FALSE;     // remote shadowing of clients
  BOOL MANADDCLIENT = FALSE;  // add clients by hand

 private:
  void CopyFlags(const PERMISSINFO& info);
};
