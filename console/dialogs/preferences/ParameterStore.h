#pragma once
// Storing the run-time parameters from a preference dialog: the PARAMTR row
// is written, then the real-time command RefreshParameters is queued so that
// the client communications read it again.
#include "dbserver/com/IDatabaseComponent.h"

class QWidget;

namespace quillane {

inline constexpr const wchar_t* kRefreshParametersAction = L"RefreshParameters";

// SetParameters, then AddCommand of RefreshParameters with an empty MAC and
// no arguments. A refusal of either shows the database object's last-error
// text (warning) and gives false; PARAMTR stays changed when only the
// command was refused.
bool StoreParameters(IDatabaseComponent& database, DbConnection* db, const PARAMTRINFO& parameters, QWidget* owner);

}  // namespace quillane
