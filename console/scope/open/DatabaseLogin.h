#pragma once
// The database login of the console's connections: the one the services
// share (the "Database User" and scrambled "Database Password" settings of
// the product key, or their defaults), read through the services' own
// routine. The password is never logged.
#include "dbserver/operations/Records.h"

// Fills the record's user and password from the shared login setting. A
// stored password that is not in the scrambled form leaves the password
// empty, so that the server refuses the login.
void ApplySharedDatabaseLogin(DBCONNECTINFO& info);
