/*
 * GrantRights sets a user's PERMISS flag columns to 1, with one UPDATE per right. It checks each
 * name against a fixed list before splicing it into the statement.
 */
#include "testing/db/permissions.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace gorvantrel::testing {

namespace {

constexpr std::wstring_view kRightColumns[] = {
    L"ADMIN",    L"SWMGR",    L"REGISTER",  L"DISTRSW",  L"CLSEARCH", L"DELCLNT",    L"MODPEND",   L"REPORT",
    L"CHGCLGRP", L"CRTSWCAT", L"CHGCLINFO", L"CRTCLVWS", L"SUBNET",   L"ARCHIVELOG", L"REMOTESDW", L"MANADDCLIENT",
};

}  // namespace

void GrantRights(tolmira::odbc::Connection& sql, const std::wstring& user,
                 std::initializer_list<std::wstring_view> rights) {
  for (std::wstring_view right : rights) {
    // Names are checked one at a time, so an unknown name throws after the rights before it have
    // already been set.
    if (std::find(std::begin(kRightColumns), std::end(kRightColumns), right) == std::end(kRightColumns)) {
      throw std::invalid_argument("not a PERMISS right");
    }
    // The column comes from the fixed list above.
    sql.execute(L"UPDATE PERMISS SET " + std::wstring(right) + L" = 1 WHERE USERID = ?", {user});
  }
}

}  // namespace gorvantrel::testing
