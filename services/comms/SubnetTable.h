#pragma once
// The rows of table SUBNET as the service reads them, and the row whose
// network holds an address.
#include <string>
#include <string_view>
#include <vector>

struct SubnetRow {
  std::wstring subnet;  // the SUBNET text, at most 15 characters
  std::wstring mask;    // SUBNETMASK; empty when the row has none
};

// Every row of table SUBNET, in the database's order; none when the table
// cannot be read.
std::vector<SubnetRow> ReadSubnetRows(long db);

// The SUBNET text of the first row whose network holds `ip`: the row's mask
// applied to `ip` and to its SUBNET gives the same network. Empty when no
// row does (a row without a valid mask holds nothing).
std::wstring SubnetHoldingAddress(const std::vector<SubnetRow>& rows, std::wstring_view ip);
