// The recordsets of the real-time commands, the subnets and the
// repositories.
#include "services/dbif/database/NTTableRecordsets.h"

CNTRtPendRecordset::CNTRtPendRecordset(CNTDatabase* database) : CNTTableRecordset(database) { m_nFields = 6; }

std::wstring_view CNTRtPendRecordset::DefaultSelect() const {
  return L"Select RTPENDID,CLMACADD,ACTION,ARG1,ARG2,ARG3 from RTPEND";
}

void CNTRtPendRecordset::BindFields() {
  BindLong(m_rec.RTPENDID);
  BindText(m_rec.CLMACADD);
  BindText(m_rec.ACTION);
  BindText(m_rec.ARG1);
  BindText(m_rec.ARG2);
  BindText(m_rec.ARG3);
}

CNTSubnetRecordset::CNTSubnetRecordset(CNTDatabase* database) : CNTTableRecordset(database) { m_nFields = 5; }

std::wstring_view CNTSubnetRecordset::DefaultSelect() const {
  return L"Select SUBNET,SUBNETDS,SUBNETMASK,IP,SWREPID from SUBNET";
}

void CNTSubnetRecordset::BindFields() {
  BindText(m_rec.SUBNET);
  BindText(m_rec.SUBNETDS);
  BindText(m_rec.SUBNETMASK);
  BindText(m_rec.IP);
  BindLong(m_rec.SWREPID);
}

CNTSwRepsRecordset::CNTSwRepsRecordset(CNTDatabase* database) : CNTTableRecordset(database) { m_nFields = 8; }

std::wstring_view CNTSwRepsRecordset::DefaultSelect() const {
  return L"Select SWREPID,SWREPNAME,SWREPPATH,SWREPUSR,SWREPPWD,FTPPATH,FTPUSR,FTPPWD from SWREPS";
}

void CNTSwRepsRecordset::BindFields() {
  BindLong(m_rec.SWREPID);
  BindText(m_rec.SWREPNAME);
  BindText(m_rec.SWREPPATH);
  BindText(m_rec.SWREPUSR);
  BindText(m_rec.SWREPPWD);
  BindText(m_rec.FTPPATH);
  BindText(m_rec.FTPUSR);
  BindText(m_rec.FTPPWD);
}
