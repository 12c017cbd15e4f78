// The recordset of the clients' package history.
#include "services/dbif/database/NTTableRecordsets.h"

CNTClSwPkgsRecordset::CNTClSwPkgsRecordset(CNTDatabase* database) : CNTTableRecordset(database) { m_nFields = 4; }

std::wstring_view CNTClSwPkgsRecordset::DefaultSelect() const {
  return L"Select CLMACADD,SWPKGNAM,TRANSID,SENDTIME from CLSWPKGS";
}

// Binds the record's fields in the column order of DefaultSelect, one bind for each of the four
// columns counted in the constructor.
void CNTClSwPkgsRecordset::BindFields() {
  BindText(m_rec.CLMACADD);
  BindText(m_rec.SWPKGNAM);
  BindLong(m_rec.TRANSID);
  BindDate(m_rec.SENDTIME);
}
