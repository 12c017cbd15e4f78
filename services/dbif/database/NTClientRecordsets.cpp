// The recordsets of the clients and their package history.
#include "services/dbif/database/NTTableRecordsets.h"

CNTClientRecordset::CNTClientRecordset(CNTDatabase* database) : CNTTableRecordset(database) { m_nFields = 47; }

std::wstring_view CNTClientRecordset::DefaultSelect() const {
  return L"Select CLMACADD,CLNAME,IPADDR,IPTYPE,OS,IMAGE,OSLICKEY,OSLICORG,OSLICNAM,FLASHSZ,FLASHMFG,MEM,"
         L"GROUP1,GROUP2,GROUP3,GROUP4,GROUP5,GROUP6,LASTDATETIME,ICAVERSION,RDPVERSION,AGENTVERSION,"
         L"TASKBARVERSION,IPSTACKVERSION,SUBNET,PLATFORM,SERIALNUM,LOCATION,CONTACT,CUSTOM1,CUSTOM2,CUSTOM3,"
         L"CLIENTID,MGMTTYPE,SUBNETMASK,GATEWAY,NTWRKSPEED,DEFDOMAIN,DNS,DNS1,DNS2,WINS,WINS1,WINS2,VERSION,"
         L"MODDATE,DHCP from CLIENTS";
}

void CNTClientRecordset::BindFields() {
  BindText(m_rec.CLMACADD);
  BindText(m_rec.CLNAME);
  BindText(m_rec.IPADDR);
  BindText(m_rec.IPTYPE);
  BindText(m_rec.OS);
  BindText(m_rec.IMAGE);
  BindText(m_rec.OSLICKEY);
  BindText(m_rec.OSLICORG);
  BindText(m_rec.OSLICNAM);
  BindLong(m_rec.FLASHSZ);
  BindText(m_rec.FLASHMFG);
  BindLong(m_rec.MEM);
  BindText(m_rec.GROUP1);
  BindText(m_rec.GROUP2);
  BindText(m_rec.GROUP3);
  BindText(m_rec.GROUP4);
  BindText(m_rec.GROUP5);
  BindText(m_rec.GROUP6);
  BindDate(m_rec.LASTDATETIME);
  BindText(m_rec.ICAVERSION);
  BindText(m_rec.RDPVERSION);
  BindText(m_rec.AGENTVERSION);
  BindText(m_rec.TASKBARVERSION);
  BindText(m_rec.IPSTACKVERSION);
  BindText(m_rec.SUBNET);
  BindText(m_rec.PLATFORM);
  BindText(m_rec.SERIALNUM);
  BindText(m_rec.LOCATION);
  BindText(m_rec.CONTACT);
  BindText(m_rec.CUSTOM1);
  BindText(m_rec.CUSTOM2);
  BindText(m_rec.CUSTOM3);
  BindLong(m_rec.CLIENTID);
  BindText(m_rec.MGMTTYPE);
  BindText(m_rec.SUBNETMASK);
  BindText(m_rec.GATEWAY);
  BindText(m_rec.NTWRKSPEED);
  BindText(m_rec.DEFDOMAIN);
  BindLong(m_rec.DNS);
  BindText(m_rec.DNS1);
  BindText(m_rec.DNS2);
  BindLong(m_rec.WINS);
  BindText(m_rec.WINS1);
  BindText(m_rec.WINS2);
  BindText(m_rec.VERSION);
  BindText(m_rec.MODDATE);
  BindText(m_rec.DHCP);
}

CNTClSwPkgsRecordset::CNTClSwPkgsRecordset(CNTDatabase* database) : CNTTableRecordset(database) { m_nFields = 4; }

std::wstring_view CNTClSwPkgsRecordset::DefaultSelect() const {
  return L"Select CLMACADD,SWPKGNAM,TRANSID,SENDTIME from CLSWPKGS";
}

void CNTClSwPkgsRecordset::BindFields() {
  BindText(m_rec.CLMACADD);
  BindText(m_rec.SWPKGNAM);
  BindLong(m_rec.TRANSID);
  BindDate(m_rec.SENDTIME);
}
