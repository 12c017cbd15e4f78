// The front end: the filter call of the management library with the paths as
// given and no repository folder, its failure handed to the caller's record.
#include "mgmt/filter/zembrel/zembrel.h"

#include <string_view>

#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/config/FilterRegistryFile.h"
#include "mgmt/snmp/log/MgtErrorTexts.h"
#include "platform/text/bounded_copy.h"

namespace {

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// The filter's outcome handed to the caller's record, with the message of its
// code (the filter's own record keeps text only in some debug modes); a
// success leaves the record as it was.
int Report(int outcome, const ErrorStruct& error, ZembrelResult* result) {
  if (outcome != 1 && result != nullptr) {
    result->type = error.type;
    result->code = error.code;
    tolmira::text::copy_bounded(result->text, MgtErrorText(error.code));
  }
  return outcome;
}

}  // namespace

namespace tolmira::zembrel {

int ZembrelWith(const std::filesystem::path& filterLibrary, const char* inputPath, const char* outputPath,
                const char* templatePath, const char* const* exclusions, ZembrelResult* result) {
  ErrorStruct error{};
  // Without a parameter block the template path is used as given.
  const int outcome = FilterRegistryFileWith(filterLibrary, OrEmpty(inputPath), OrEmpty(outputPath),
                                             OrEmpty(templatePath), exclusions, nullptr, &error);
  return Report(outcome, error, result);
}

}  // namespace tolmira::zembrel

extern "C" int Zembrel(const char* inputPath, const char* outputPath, const char* templatePath,
                       const char* const* exclusions, int /*reserved*/, ZembrelResult* result) {
  return tolmira::zembrel::ZembrelWith(FilterLibraryFile(), inputPath, outputPath, templatePath, exclusions, result);
}
