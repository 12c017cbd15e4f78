// The recordsets of the real-time commands and the subnets.
#include "services/dbif/database/NTTableRecordsets.h"

// Six matches the six columns BindFields binds, and BindColumns returns 0 when the two counts
// differ.
CNTRtPendRecordset::CNTRtPendRecordset(CNTDatabase* database) : CNTTableRecordset(database) { m_nFields = 6; }

std::wstring_view CNTRtPendRecordset::DefaultSelect() const {
  return L"Select RTPENDID,CLMACADD,ACTION,ARG1,ARG2,ARG3 from RTPEND";
}

// The order must follow the SELECT's column order, because BindColumns gives binding i the name of
// result column i + 1.
void CNTRtPendRecordset::BindFields() {
  BindLong(m_rec.RTPENDID);
  BindText(m_rec.CLMACADD);
  BindText(m_rec.ACTION);
  BindText(m_rec.ARG1);
  BindText(m_rec.ARG2);
  BindText(m_rec.ARG3);
}

// Five matches the five columns BindFields binds.
CNTSubnetRecordset::CNTSubnetRecordset(CNTDatabase* database) : CNTTableRecordset(database) { m_nFields = 5; }

std::wstring_view CNTSubnetRecordset::DefaultSelect() const {
  return L"Select SUBNET,SUBNETDS,SUBNETMASK,IP,SWREPID from SUBNET";
}

// SWREPID is last in the SELECT, so it binds last, as a 32-bit number.
void CNTSubnetRecordset::BindFields() {
  BindText(m_rec.SUBNET);
  BindText(m_rec.SUBNETDS);
  BindText(m_rec.SUBNETMASK);
  BindText(m_rec.IP);
  BindLong(m_rec.SWREPID);
}
