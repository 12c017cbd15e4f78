#include "services/dbif/schema/SchemaVersion.h"

#include "platform/version/module_file.h"

std::filesystem::path UpgradeFilePath() {
  const std::optional<std::filesystem::path> program = tolmira::version::program_file();
  return program ? program->parent_path() / "dbupgrade.ini" : std::filesystem::path();
}
