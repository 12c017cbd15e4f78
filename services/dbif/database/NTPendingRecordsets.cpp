// The recordset of the pending updates joined with their packages and the
// master repository.
#include "services/dbif/database/NTTableRecordsets.h"

// Twenty-one columns, one for each column of DefaultSelect and each bind in BindFields.
CNTPendingScriptRecordset::CNTPendingScriptRecordset(CNTDatabase* database) : CNTTableRecordset(database) {
  m_nFields = 21;
}

// The text ends with a blank.
std::wstring_view CNTPendingScriptRecordset::DefaultSelect() const {
  // The join keeps only pending rows whose client is in CLIENTS and whose package is in SWPKGS,
  // and the MASTER row of SWREPS gives each row its repository path. ORDER is quoted because it is
  // an SQL keyword.
  return LR"(Select PENDING.CLMACADD, PENDING.SWPKGNAM, SWPKGS.SWPKGCAT, PENDING."ORDER",PENDING.UPDTYPE, )"
         LR"(PENDING.SCHDATETIME, PENDING.CRTDATETIME, PENDING.CRTUSER,PENDING.LCDATETIME, PENDING.LCUSER, )"
         LR"(PENDING.SUSPENDTILL, PENDING.TIMESTRIED,PENDING.STATUS, PENDING.MAXPOST, SWREPS.SWREPPATH, )"
         LR"(SWPKGS.SCRIPTFILE,PENDING.PARAM1, PENDING.PARAM2,PENDING.PARAM3, PENDING.PARAM4, PENDING.PARAM5 )"
         LR"(From CLIENTS, SWREPS, SWPKGS, PENDING Where SWPKGS.SWPKGNAM = PENDING.SWPKGNAM )"
         LR"(And CLIENTS.CLMACADD = PENDING.CLMACADD And SWREPS.SWREPNAME = 'MASTER' )";
}

// Binds in the SELECT's column order. UPDTYPE and STATUS are read as their stored words, and
// SUSPENDTILL is read as a date.
void CNTPendingScriptRecordset::BindFields() {
  BindText(m_rec.CLMACADD);
  BindText(m_rec.SWPKGNAM);
  BindText(m_rec.SWPKGCAT);
  BindLong(m_rec.ORDER);
  BindText(m_rec.UPDTYPE);
  BindDate(m_rec.SCHDATETIME);
  BindDate(m_rec.CRTDATETIME);
  BindText(m_rec.CRTUSER);
  BindDate(m_rec.LCDATETIME);
  BindText(m_rec.LCUSER);
  BindDate(m_rec.SUSPENDTILL);
  BindLong(m_rec.TIMESTRIED);
  BindText(m_rec.STATUS);
  BindLong(m_rec.MAXPOST);
  BindText(m_rec.SWREPPATH);
  BindText(m_rec.SCRIPTFILE);
  BindText(m_rec.PARAM1);
  BindText(m_rec.PARAM2);
  BindText(m_rec.PARAM3);
  BindText(m_rec.PARAM4);
  BindText(m_rec.PARAM5);
}
