// The recordsets of the default images and their default packages.
#include "services/dbif/database/NTTableRecordsets.h"

// Seven columns, the count of DefaultSelect's columns and of the binds in BindFields.
CNTDefImageRecordset::CNTDefImageRecordset(CNTDatabase* database) : CNTTableRecordset(database) { m_nFields = 7; }

std::wstring_view CNTDefImageRecordset::DefaultSelect() const {
  return L"Select DEFIMGNUM,MEDIASIZE,IMAGENAME,GROUP1,GROUP2,GROUP3,OS from DEFIMAGE";
}

// Binds in the column order of the SELECT: two numbers, then the image name, three groups and the
// OS.
void CNTDefImageRecordset::BindFields() {
  BindLong(m_rec.DEFIMGNUM);
  BindLong(m_rec.MEDIASIZE);
  BindText(m_rec.IMAGENAME);
  BindText(m_rec.GROUP1);
  BindText(m_rec.GROUP2);
  BindText(m_rec.GROUP3);
  BindText(m_rec.OS);
}

// Three columns: the image number, the package name and its sequence.
CNTDefSwPkgRecordset::CNTDefSwPkgRecordset(CNTDatabase* database) : CNTTableRecordset(database) { m_nFields = 3; }

std::wstring_view CNTDefSwPkgRecordset::DefaultSelect() const {
  return L"Select DEFIMGNUM,SWPKGNAME,SEQUENCE from DEFSWPKG";
}

void CNTDefSwPkgRecordset::BindFields() {
  BindLong(m_rec.DEFIMGNUM);
  BindText(m_rec.SWPKGNAME);
  BindLong(m_rec.SEQUENCE);
}
