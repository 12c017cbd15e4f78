/*
 * Turns database values into result-column texts: dates in one fixed month/day/year 12-hour
 * format, BOOL flags as "Yes" or "No", default-configuration groups with their two special
 * spellings, and a client's whole row. SetClientColumns fills a node's columns in one fixed order
 * that both the client tree and client listings use, so a column index always means the same
 * client field.
 */
#include "console/scope/populate/ColumnTexts.h"

#include "console/controls/VendorList.h"

namespace {

constexpr std::wstring_view kListDateFormat = L"%m/%d/%Y %I:%M %p";
// Strings 565, 570, 571, 959 and 984.
constexpr const wchar_t* kNotAvailable = L"Not Available";
constexpr const wchar_t* kYes = L"Yes";
constexpr const wchar_t* kNo = L"No";
constexpr const wchar_t* kUnassignedColumn = L"< Unassigned >";
constexpr const wchar_t* kAllColumn = L"< All >";

}  // namespace

std::wstring DateColumnText(const tolmira::time::DateTime& date) {
  // An invalid date and a date whose day number is zero both read "Not Available" instead of a
  // formatted time.
  if (!date.is_valid() || date.day_number() == 0.0) return kNotAvailable;
  return date.format(kListDateFormat);
}

std::wstring FlagColumnText(BOOL flag) { return flag != FALSE ? kYes : kNo; }

std::wstring DefaultGroupColumnText(std::wstring_view group) {
  if (group.empty()) return kUnassignedColumn;
  if (group == L"*") return kAllColumn;
  return std::wstring(group);
}

void SetClientColumns(CNode& node, const CLIENTINFO& client) {
  const std::wstring* const texts[] = {
      &client.CLNAME,         &client.IPADDR,     &client.SUBNET,       &client.CLMACADD,   &client.OS,
      &client.IMAGE,          &client.ICAVERSION, &client.RDPVERSION,   &client.AGENTVERSION};
  int column = 0;
  for (const std::wstring* text : texts) node.SetColumnText(column++, *text);
  // Example: the nine texts fill columns 0 to 8, FLASHSZ and MEM go to columns 9 and 10 as
  // numbers, the next nine texts fill 11 to 19, and the vendor name lands in column 20.
  node.SetColumnNumber(column++, client.FLASHSZ);
  node.SetColumnNumber(column++, client.MEM);
  for (const std::wstring* text : {&client.TASKBARVERSION, &client.IPSTACKVERSION, &client.PLATFORM,
                                   &client.SERIALNUM, &client.LOCATION, &client.CONTACT, &client.CUSTOM1,
                                   &client.CUSTOM2, &client.CUSTOM3}) {
    node.SetColumnText(column++, *text);
  }
  node.SetColumnText(column, quillane::GetVendorName(client.CLIENTID));
}
