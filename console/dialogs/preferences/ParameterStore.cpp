/*
 * Writes the PARAMTR record, then queues RefreshParameters; a refusal of either shows the last
 * error.
 */
#include "console/dialogs/preferences/ParameterStore.h"

#include "console/controls/MessageBoxes.h"

namespace quillane {

bool StoreParameters(IDatabaseComponent& database, DbConnection* db, const PARAMTRINFO& parameters, QWidget* owner) {
  COMMANDINFO command;
  command.ACTION = kRefreshParametersAction;
  // The || short-circuits, so a refused SetParameters queues no command.
  if (!database.SetParameters(db, &parameters) || !database.AddCommand(db, &command)) {
    MsgBoxCString(*database.GetLastErrorText(), owner, kBoxWarning);
    return false;
  }
  return true;
}

}  // namespace quillane
