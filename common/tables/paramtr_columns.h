#pragma once
// The columns of PARAMTR, the run-time parameters, in the order of the
// schema. The widths are those the services keep; the console keeps every
// text whole. DBNAME holds a name of up to 10 characters: the services'
// parameter record gives it 12 places and their recordset binds 11 (the
// name and its terminator), which the width below states once.
#include "common/tables/table_column.h"

namespace tolmira::tables::paramtr {

inline constexpr std::wstring_view kTable = L"PARAMTR";

inline constexpr Column DBNAME{L"DBNAME", ColumnKind::text, 10};
inline constexpr Column POLLINTR{L"POLLINTR", ColumnKind::number};
inline constexpr Column POLLINTP{L"POLLINTP", ColumnKind::number};
inline constexpr Column UPDTHRD{L"UPDTHRD", ColumnKind::number};
inline constexpr Column RUNONCE{L"RUNONCE", ColumnKind::flag};
inline constexpr Column UPDSID{L"UPDSID", ColumnKind::text, 128};
inline constexpr Column AUTOREFRESH{L"AUTOREFRESH", ColumnKind::number};
inline constexpr Column NEXTBOOT{L"NEXTBOOT", ColumnKind::flag};
inline constexpr Column DEFIMAGE{L"DEFIMAGE", ColumnKind::flag};
inline constexpr Column WOLDELAY{L"WOLDELAY", ColumnKind::number};
inline constexpr Column WOLMAXRTRY{L"WOLMAXRTRY", ColumnKind::number};
inline constexpr Column CLIENTSEC{L"CLIENTSEC", ColumnKind::flag};
inline constexpr Column SWCOMPRESS{L"SWCOMPRESS", ColumnKind::flag};
inline constexpr Column IMPORTFLAG{L"IMPORTFLAG", ColumnKind::number};
inline constexpr Column IMPTPOLL{L"IMPTPOLL", ColumnKind::number};
inline constexpr Column SNMPQRYRTRY{L"SNMPQRYRTRY", ColumnKind::number};
inline constexpr Column SNMPQRYTIMEOUT{L"SNMPQRYTIMEOUT", ColumnKind::number};
inline constexpr Column SNMPSETCMNT{L"SNMPSETCMNT", ColumnKind::text, 16};
inline constexpr Column SNMPGETCMNT{L"SNMPGETCMNT", ColumnKind::text, 16};
inline constexpr Column IMMDRECONCILE{L"IMMDRECONCILE", ColumnKind::flag};
inline constexpr Column CLINFOTIMEOUT{L"CLINFOTIMEOUT", ColumnKind::number};
inline constexpr Column RECONCILETIME{L"RECONCILETIME", ColumnKind::date};
inline constexpr Column IPWALKTIMEOUT{L"IPWALKTIMEOUT", ColumnKind::number};
inline constexpr Column QUBUTTON{L"QUBUTTON", ColumnKind::number};
inline constexpr Column QUTIMEOUT{L"QUTIMEOUT", ColumnKind::number};

inline constexpr Column kColumns[] = {
    DBNAME,     POLLINTR,   POLLINTP,       UPDTHRD,     RUNONCE,       UPDSID,        AUTOREFRESH,
    NEXTBOOT,   DEFIMAGE,   WOLDELAY,       WOLMAXRTRY,  CLIENTSEC,     SWCOMPRESS,    IMPORTFLAG,
    IMPTPOLL,   SNMPQRYRTRY, SNMPQRYTIMEOUT, SNMPSETCMNT, SNMPGETCMNT,   IMMDRECONCILE, CLINFOTIMEOUT,
    RECONCILETIME, IPWALKTIMEOUT, QUBUTTON, QUTIMEOUT};

}  // namespace tolmira::tables::paramtr
