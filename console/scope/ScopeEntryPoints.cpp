// The operations the expansion dispatch and the rebuilds call, whose work
// belongs to later parts of the console:
//   - OnRepairRepository: the scope-pane command that repairs a missing
//     MASTER repository;
//   - PopulateIPRanges: reading IPRanges.txt of the MASTER share, which comes
//     with the subnet and IP range dialogs.
// Until those parts fill them, an operation that reports success answers
// false, so that its node stays unexpanded and is read again at the next
// expansion; the others do nothing.
#include "console/scope/ComponentData.h"

bool CComponentData::OnRepairRepository(CNode*) { return false; }
bool CComponentData::PopulateIPRanges(CNode*) { return false; }
