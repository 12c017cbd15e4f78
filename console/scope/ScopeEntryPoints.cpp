// The operations the expansion dispatch and the rebuilds call, whose work
// belongs to later parts of the console:
//   - OpenDatabase: opening a database (connection, version, user, MASTER
//     repository, manager folders);
//   - RunDatabaseWizard: the database set-up wizard;
//   - the Populate... and Add...Folders operations: populating the tree;
//   - OnRepairRepository: the scope-pane command that repairs a missing
//     MASTER repository.
// Until those parts fill them, an operation that reports success answers
// false, so that its node stays unexpanded and is read again at the next
// expansion; the others do nothing.
#include "console/scope/ComponentData.h"

bool CComponentData::OpenDatabase(CNode*) { return false; }
void CComponentData::RunDatabaseWizard() {}
bool CComponentData::PopulateClientTree(CNode*, int, bool) { return false; }
void CComponentData::PopulateSoftwareCategories(CNode*, bool) {}
void CComponentData::PopulateSoftwarePackages(CNode*) {}
void CComponentData::PopulateUpdates(CNode*) {}
void CComponentData::AddReportFolders(CNode*) {}
bool CComponentData::PopulateClientListings(CNode*) { return false; }
bool CComponentData::PopulateListingClients(CNode*) { return false; }
bool CComponentData::PopulateLogReports(CNode*) { return false; }
bool CComponentData::PopulateLogEntries(CNode*) { return false; }
void CComponentData::AddConfigurationFolders(CNode*) {}
bool CComponentData::PopulateUsers(CNode*) { return false; }
bool CComponentData::PopulateSubnets(CNode*) { return false; }
bool CComponentData::PopulateGroupTypes(CNode*) { return false; }
bool CComponentData::PopulateViews(CNode*) { return false; }
bool CComponentData::PopulatePreferences(CNode*) { return false; }
bool CComponentData::PopulateRepositories(CNode*) { return false; }
bool CComponentData::OnRepairRepository(CNode*) { return false; }
bool CComponentData::PopulateDefaultImages(CNode*) { return false; }
bool CComponentData::PopulateIPRanges(CNode*) { return false; }
