/*
 * The upgrade file's path, taken beside the running program.
 */
#include "services/dbif/schema/SchemaVersion.h"

#include "services/common/file_routines.h"

std::filesystem::path UpgradeFilePath() { return FileBesideProgram("dbupgrade.ini"); }
