#include "console/scope/rights/Permissions.h"

namespace {

constexpr const wchar_t* kNullPointerText =
    L"A NULL pointer was passed but intercepted.  Please shutdown the program to avoid loss of data.";

}  // namespace

CPermissions::CPermissions(IDatabaseComponent* database, DbConnection* db, const WarningDisplay& showWarning) {
  if (database == nullptr) {
    showWarning(kNullPointerText);
    return;
  }
  PERMISSINFO* info = nullptr;
  if (database->GetUserPermission(db, nullptr, &info) == FALSE || info == nullptr) {
    showWarning(*database->GetLastErrorText());
    return;
  }
  CopyFlags(*info);
}

// Field by field: the record holds REPORT before SUBNET, the snapshot the
// other way round.
void CPermissions::CopyFlags(const PERMISSINFO& info) {
  ADMIN = info.ADMIN;
  CRTCLVWS = info.CRTCLVWS;
  CHGCLGRP = info.CHGCLGRP;
  CHGCLINFO = info.CHGCLINFO;
  CLSEARCH = info.CLSEARCH;
  DELCLNT = info.DELCLNT;
  SWMGR = info.SWMGR;
  CRTSWCAT = info.CRTSWCAT;
  REGISTER = info.REGISTER;
  DISTRSW = info.DISTRSW;
  MODPEND = info.MODPEND;
  SUBNET = info.SUBNET;
  REPORT = info.REPORT;
  ARCHIVELOG = info.ARCHIVELOG;
  REMOTESDW = info.REMOTESDW;
  MANADDCLIENT = info.MANADDCLIENT;
}
