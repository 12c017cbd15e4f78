// The dialogs the client commands start whose classes belong to other parts
// of the console. Each is the one place its dialog is started from; until
// that dialog exists it answers IDCANCEL, so that its command ends as after
// Cancel:
//   - RunClientInfoDialog: Change Client Information (CDlgClientInfo), which
//     edits the node's client record and sets `reboot` from its box;
//   - RunAutoRefreshDialog: the auto-refresh wait (CDlgAutoRefresh) of the
//     database node, IDOK when its time has run;
//   - RunViewerLocationDialog: the viewer location (CDlgVNCLocation), IDOK
//     with the chosen path.
#include "console/result/Component.h"
#include "platform/ui/message_box.h"

int CComponent::RunClientInfoDialog(CNode*, bool&) { return tolmira::ui::IDCANCEL; }
int CComponent::RunAutoRefreshDialog(CNode*) { return tolmira::ui::IDCANCEL; }
int CComponent::RunViewerLocationDialog(std::wstring&) { return tolmira::ui::IDCANCEL; }
