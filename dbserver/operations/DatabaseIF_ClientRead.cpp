// Reading one client by its MAC address.
#include "dbserver/operations/DatabaseIF.h"

BOOL CDatabaseIF::GetClientInfo(DbConnection* db, const std::wstring* mac, CLIENTINFO* info) {
  if (mac == nullptr || info == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  CClientRecordset clients(db);
  clients.SetFilter(L"CLMACADD = ?", {*mac});
  if (!OpenRecordset(clients, Recordset::OpenType::snapshot, L"Error opening the client recordset")) return FALSE;
  if (clients.IsEOF()) {
    // Rows of other tables may still name a client that is gone.
    info->CLMACADD.clear();
    info->CLNAME = L"Deleted";
    return TRUE;
  }
  // Every field but the three OS licence fields.
  info->CLMACADD = clients.m_CLMACADD;
  info->CLNAME = clients.m_CLNAME;
  info->FLASHSZ = clients.m_FLASHSZ;
  info->MEM = clients.m_MEM;
  info->CLIENTID = clients.m_CLIENTID;
  info->DNS = clients.m_DNS;
  info->WINS = clients.m_WINS;
  info->IPADDR = clients.m_IPADDR;
  info->IPTYPE = clients.m_IPTYPE;
  info->FLASHMFG = clients.m_FLASHMFG;
  info->IMAGE = clients.m_IMAGE;
  info->OS = clients.m_OS;
  info->GROUP = {clients.m_GROUP1, clients.m_GROUP2, clients.m_GROUP3,
                 clients.m_GROUP4, clients.m_GROUP5, clients.m_GROUP6};
  info->ICAVERSION = clients.m_ICAVERSION;
  info->RDPVERSION = clients.m_RDPVERSION;
  info->AGENTVERSION = clients.m_AGENTVERSION;
  info->TASKBARVERSION = clients.m_TASKBARVERSION;
  info->IPSTACKVERSION = clients.m_IPSTACKVERSION;
  info->SUBNET = clients.m_SUBNET;
  info->PLATFORM = clients.m_PLATFORM;
  info->SERIALNUM = clients.m_SERIALNUM;
  info->LOCATION = clients.m_LOCATION;
  info->CONTACT = clients.m_CONTACT;
  info->CUSTOM1 = clients.m_CUSTOM1;
  info->CUSTOM2 = clients.m_CUSTOM2;
  info->CUSTOM3 = clients.m_CUSTOM3;
  info->MGMTTYPE = clients.m_MGMTTYPE;
  info->SUBNETMASK = clients.m_SUBNETMASK;
  info->GATEWAY = clients.m_GATEWAY;
  info->NTWRKSPEED = clients.m_NTWRKSPEED;
  info->DEFDOMAIN = clients.m_DEFDOMAIN;
  info->DNS1 = clients.m_DNS1;
  info->DNS2 = clients.m_DNS2;
  info->WINS1 = clients.m_WINS1;
  info->WINS2 = clients.m_WINS2;
  info->VERSION = clients.m_VERSION;
  info->MODDATE = clients.m_MODDATE;
  return TRUE;
}
