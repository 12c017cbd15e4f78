// Writing a client's CLIENTS row from a client record.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/operations/OperationSupport.h"
#include "services/dbif/database/SqlText.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::field_view;

// A date column's value.
struct Date {
  DBTIME when;
};

// One column written from the record: a text goes through the value
// appender (NULL when empty, without quotes), a number or a date is bound as
// it is.
struct ClientColumn {
  const wchar_t* name;
  std::variant<std::wstring_view, std::int32_t, Date> value;
};

// The columns after CLMACADD, in table order; the groups only when asked.
std::vector<ClientColumn> ClientColumns(const tag_CLIENTINFO& info, bool withGroups, DBTIME now) {
  std::vector<ClientColumn> columns = {
      {L"CLNAME", field_view(info.CLNAME)},     {L"IPADDR", field_view(info.IPADDR)},
      {L"IPTYPE", field_view(info.IPTYPE)},     {L"OS", field_view(info.OS)},
      {L"IMAGE", field_view(info.IMAGE)},       {L"OSLICKEY", field_view(info.OSLICKEY)},
      {L"OSLICORG", field_view(info.OSLICORG)}, {L"OSLICNAM", field_view(info.OSLICNAM)},
      {L"FLASHSZ", info.FLASHSZ},     {L"FLASHMFG", field_view(info.FLASHMFG)},
      {L"MEM", info.MEM},
  };
  if (withGroups) {
    columns.insert(columns.end(), {{L"GROUP1", field_view(info.GROUP1)},
                                   {L"GROUP2", field_view(info.GROUP2)},
                                   {L"GROUP3", field_view(info.GROUP3)},
                                   {L"GROUP4", field_view(info.GROUP4)},
                                   {L"GROUP5", field_view(info.GROUP5)},
                                   {L"GROUP6", field_view(info.GROUP6)}});
  }
  columns.insert(columns.end(), {
                                    {L"LASTDATETIME", Date{now}},
                                    {L"ICAVERSION", field_view(info.ICAVERSION)},
                                    {L"RDPVERSION", field_view(info.RDPVERSION)},
                                    {L"AGENTVERSION", field_view(info.AGENTVERSION)},
                                    {L"TASKBARVERSION", field_view(info.TASKBARVERSION)},
                                    {L"IPSTACKVERSION", field_view(info.IPSTACKVERSION)},
                                    {L"SUBNET", field_view(info.SUBNET)},
                                    {L"PLATFORM", field_view(info.PLATFORM)},
                                    {L"SERIALNUM", field_view(info.SERIALNUM)},
                                    {L"LOCATION", field_view(info.LOCATION)},
                                    {L"CONTACT", field_view(info.CONTACT)},
                                    {L"CUSTOM1", field_view(info.CUSTOM1)},
                                    {L"CUSTOM2", field_view(info.CUSTOM2)},
                                    {L"CUSTOM3", field_view(info.CUSTOM3)},
                                    {L"CLIENTID", info.CLIENTID},
                                    {L"DEFDOMAIN", field_view(info.DEFDOMAIN)},
                                    {L"DNS1", field_view(info.DNS1)},
                                    {L"DNS2", field_view(info.DNS2)},
                                    {L"GATEWAY", field_view(info.GATEWAY)},
                                    {L"MGMTTYPE", field_view(info.MGMTTYPE)},
                                    {L"NTWRKSPEED", field_view(info.NTWRKSPEED)},
                                    {L"SUBNETMASK", field_view(info.SUBNETMASK)},
                                    {L"WINS1", field_view(info.WINS1)},
                                    {L"WINS2", field_view(info.WINS2)},
                                    {L"DNS", info.DNS},
                                    {L"WINS", info.WINS},
                                    {L"VERSION", field_view(info.VERSION)},
                                    {L"MODDATE", field_view(info.MODDATE)},
                                    {L"DHCP", field_view(info.DHCP)},
                                });
  return columns;
}

// Appends ", value" (or ", NAME = value" when named) for each column.
void AppendColumns(CNTStatement& sql, const std::vector<ClientColumn>& columns, bool named) {
  for (const ClientColumn& column : columns) {
    const std::wstring_view name = named ? column.name : L"";
    if (const auto* text = std::get_if<std::wstring_view>(&column.value)) {
      AppendSqlValue(sql, name, *text);
      continue;
    }
    sql.Append(L", ");
    if (named) sql.Append(name).Append(L" = ");
    if (const auto* date = std::get_if<Date>(&column.value)) {
      sql.AppendValue(DateValue(date->when));
    } else {
      sql.AppendValue(std::get<std::int32_t>(column.value));
    }
  }
}

CNTStatement UpdateClient(const std::wstring& mac, const std::vector<ClientColumn>& columns) {
  CNTStatement assignments;
  AppendColumns(assignments, columns, true);
  CNTStatement sql(L"Update CLIENTS Set " + assignments.Text().substr(2), assignments.Values());
  sql.Append(L" Where CLMACADD = ").AppendValue(mac);
  return sql;
}

CNTStatement InsertClient(const std::wstring& mac, const std::vector<ClientColumn>& columns) {
  std::wstring names = L"CLMACADD";
  for (const ClientColumn& column : columns) names.append(L",").append(column.name);
  CNTStatement sql(L"Insert into CLIENTS (" + names + L") Values (");
  sql.AppendValue(mac);
  AppendColumns(sql, columns, false);
  sql.Append(L")");
  return sql;
}

}  // namespace

// The row is inserted for a new MAC and updated otherwise; GROUP1 to GROUP6
// are written only when writeGroups is not 0. The MAC (quotes removed) must
// be 12 hexadecimal digits and is stored in upper case. LASTDATETIME is the
// time of the call.
int DB_SetClientInfo(long handle, tag_CLIENTINFO* info, int writeGroups) {
  CDBManager& manager = DBManager();
  if (info == nullptr) {
    manager.SetLastError(L"ClientInfo pointer is not initilaized.");
    return 0;
  }
  std::wstring mac;
  for (const wchar_t c : field_view(info->CLMACADD)) {
    if (c != L'\'' && c != L'"') mac += c;
  }
  if (mac.empty()) {
    manager.SetLastError(L"Client Mac address can not be empty.");
    return 0;
  }
  if (!IsMacAddress(mac)) {
    manager.SetLastError(L"Client Mac address must be 12 hexadecimal digits.");
    return 0;
  }
  mac = tolmira::text::to_upper(mac);
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;

  CNTClientRecordset clients(database.get());
  clients.m_strFilter = CNTStatement(L"CLMACADD = ?", {SqlValue(mac)});
  clients.m_strSort = L"CLNAME";
  if (!clients.Open(CNTRecordset::staticCursor)) {
    manager.SetLastError(L"Failed to open Client recordset");
    return 0;
  }
  const bool exists = !clients.IsEOF();
  clients.Close();

  const DBTIME now = tolmira::time::DateTime::now().to_time_t();
  const std::vector<ClientColumn> columns = ClientColumns(*info, writeGroups != 0, now);
  return manager.ExecSQL(*database, exists ? UpdateClient(mac, columns) : InsertClient(mac, columns));
}
