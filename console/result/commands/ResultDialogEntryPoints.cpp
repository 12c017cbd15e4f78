// The dialog a client command starts whose class belongs to another part
// of the console. It is the one place its dialog is started from; until
// that dialog exists it answers IDCANCEL, so that its command ends as after
// Cancel:
//   - RunClientInfoDialog: Change Client Information (CDlgClientInfo), which
//     edits the node's client record and sets `reboot` from its box.
#include "console/result/Component.h"
#include "platform/ui/message_box.h"

int CComponent::RunClientInfoDialog(CNode*, bool&) { return tolmira::ui::IDCANCEL; }
