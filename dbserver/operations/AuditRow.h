#pragma once
// Writing an audit row for a change an operation has made. Call it only
// after the change succeeded; it never fails the operation: a row that cannot
// be written (or a category that cannot be read) leaves the operation's result
// as it is, with the audit failure's text as the last-error text.
//
//   if (!ChangeTheSubnet(...)) return FALSE;
//   WriteAuditRow(*this, db, kLogSubnet, FormatServerString(17, subnet));
//   return TRUE;
//
// An action text never holds a password or an SNMP community: name the
// setting that changed, not its value.
#include <string>
#include <vector>

class CDatabaseIF;
class DbConnection;

// The audit-log categories: the flag columns of LOGOPTIONS, by index.
enum AuditCategory : unsigned {
  kLogUserPermiss = 0,    // USERPERMISS
  kLogSubnet = 1,         // SUBNET
  kLogClntMgrGrps = 2,    // CLNTMGRGRPS
  kLogLogConfig = 4,      // LOGCONFIG
  kLogParameters = 5,     // PARAMETERS
  kLogClntDisc = 6,       // CLNTDISC
  kLogClntManAdd = 7,     // CLNTMANADD
  kLogClntDel = 8,        // CLNTDEL
  kLogSWPkgReg = 9,       // SWPKGREG
  kLogSWPkgStat = 10,     // SWPKGSTAT
  kLogSWCatStat = 11,     // SWCATSTAT
  kLogLogArch = 12,       // LOGARCH
  kLogSchedUpd = 13,      // SCHEDUPD
  kLogModUpd = 14,        // MODUPD
  kLogUpdStatus = 15,     // UPDSTATUS
};

// What one audit row says: the action, and the client (MAC address) and the
// package concerned where there is one (empty: NULL).
struct AuditEntry {
  std::wstring action;
  std::wstring mac = {};
  std::wstring package = {};
};

// Writes the row, by the current user, when the category is on.
void WriteAuditRow(CDatabaseIF& server, DbConnection* db, AuditCategory category, const AuditEntry& entry);

// An audit row and its category, for WriteAuditRows.
struct CategorizedAuditEntry {
  AuditCategory category;
  AuditEntry entry;
};

// Writes the rows whose categories are on, by the current user, in a few
// statements however many they are (a distribution audits each of its
// clients): the categories are read once, many rows go in with each insert.
// Like WriteAuditRow it never fails the changes: rows that cannot be written
// are left out (their insert undone alone, also inside a transaction).
void WriteAuditRows(CDatabaseIF& server, DbConnection* db, const std::vector<CategorizedAuditEntry>& rows);

// Writes the row whatever the log options say (for the few changes that are
// always logged).
void WriteAuditRowAlways(CDatabaseIF& server, DbConnection* db, const AuditEntry& entry);
