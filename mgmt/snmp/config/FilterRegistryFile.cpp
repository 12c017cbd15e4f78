// The registry-file filtering export: the run of the loaded filter library,
// the named exclusions, and the error code of every failure.
#include "mgmt/snmp/config/FilterRegistryFile.h"

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "mgmt/filter/IFilterReg.h"
#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/config/ExclusionList.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/log/MgtErrorTexts.h"
#include "platform/com/servers/server_library.h"
#include "platform/version/module_file.h"

namespace {

constexpr std::string_view kExclusionSection = "AvailableExclusions";
constexpr std::string_view kMiscSection = "Misc";
constexpr std::string_view kBufferSizeKey = "TarnwickeBufferSize";
// The error log words a missing input apart from the record's text.
constexpr const char* kInputNotFoundLogText = "FilterRegistryFile: In Reg File Not Found";

// A filter object until it is released: discarded without writing its
// output file.
using PendingFilter = std::unique_ptr<IFilterReg, C_DestroyFilterFn>;

int Fail(ErrorStruct* err, MgtErrorCode code) {
  const std::string record(MgtErrorText(code));
  const char* log = code == kMgtFilterInputNotFound ? kInputNotFoundLogText : record.c_str();
  SetError(err, kErrorTypeMgt, code, record.c_str(), log);
  return 0;
}

// The code of the exception being handled, by its class: the filter's
// specific classes have codes of their own, everything else (the base
// classes included) is an unknown failure.
MgtErrorCode CodeOfCurrentException() {
  try {
    throw;
  } catch (const InfileNotFoundEx&) {
    return kMgtFilterInputNotFound;
  } catch (const InfileReadEx&) {
    return kMgtFilterInputRead;
  } catch (const InfileWriteEx&) {
    return kMgtFilterInputWrite;
  } catch (const InfileOutOfMem&) {
    return kMgtFilterInputMemory;
  } catch (const TemplFileNotFoundEx&) {
    return kMgtFilterTemplateNotFound;
  } catch (const TemplOutOfMem&) {
    return kMgtFilterTemplateMemory;
  } catch (const OutfileWriteEx&) {
    return kMgtFilterOutputWrite;
  } catch (...) {
    return kMgtFilterUnknown;
  }
}

// MGT.INI [Misc] TarnwickeBufferSize: its leading decimal number, or 0 (the
// library's default) when it is missing, not a number, not positive or
// beyond the int range.
int BufferSizeSetting() {
  const std::string value = ReadINIString(kMiscSection, kBufferSizeKey);
  int size = 0;
  const std::errc error = std::from_chars(value.data(), value.data() + value.size(), size).ec;
  return error == std::errc() && size > 0 ? size : 0;
}

// The names up to the first empty one.
std::vector<std::string_view> ExclusionNames(const char* const* names) {
  std::vector<std::string_view> list;
  for (; names != nullptr && *names != nullptr && **names != '\0'; ++names) list.emplace_back(*names);
  return list;
}

// Removes from the filter's result what the template's exclusion `name`
// lists, in pairs of key path and value name (an empty value name stands for
// the key and every key below it; a last item without a partner is
// ignored). False when the template does not list the name.
bool ApplyExclusion(IFilterReg& filter, std::string_view name, const std::string& templatePath) {
  const std::string value = ReadINIStringW(kExclusionSection, name, templatePath);
  if (value == kMissingValue) return false;
  const ExclusionList exclusion(std::string(kExclusionSection), name, value);
  const std::vector<std::string>& items = exclusion.Items();
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) filter.RemoveEntry(items[i].c_str(), items[i + 1].c_str());
  return true;
}

}  // namespace

std::filesystem::path FilterLibraryFile() {
  const auto self = tolmira::version::module_file(reinterpret_cast<const void*>(&FilterRegistryFile));
  if (!self) return kTarnwickeLibrary;
  return self->parent_path() / kTarnwickeLibrary;
}

int FilterRegistryFileWith(const std::filesystem::path& libraryFile, const char* inputPath, const char* outputPath,
                           const char* templateName, const char* const* exclusionNames, InitStruct* init,
                           ErrorStruct* err) {
  UseMgtIni(init);
  const std::string templatePath = MakeRepositoryPath(templateName != nullptr ? templateName : "", init);

  // Declared before the run: an exception of the library is handled while
  // the library is still loaded.
  const tolmira::com::ServerLibrary library(libraryFile);
  const auto create = library.entry<C_CreateFilterFn>("C_CreateFilter");
  const auto destroy = library.entry<C_DestroyFilterFn>("C_DestroyFilter");
  if (create == nullptr || destroy == nullptr) return Fail(err, kMgtFilterLibraryMissing);

  try {
    const int bufferSize = BufferSizeSetting();
    const std::vector<std::string_view> names = ExclusionNames(exclusionNames);
    PendingFilter filter(create(inputPath, templatePath.c_str(), outputPath, bufferSize), destroy);
    if (!filter) return Fail(err, kMgtFilterUnknown);
    for (const std::string_view name : names) {
      // The exclusions applied so far are lost with the unwritten filter.
      if (!ApplyExclusion(*filter, name, templatePath)) return Fail(err, kMgtFilterUnknownExclusion);
    }
    // The object ends in Release, even when writing the output fails.
    filter.release()->Release();
  } catch (...) {
    return Fail(err, CodeOfCurrentException());
  }
  return 1;
}

extern "C" int FilterRegistryFile(const char* inputPath, const char* outputPath, const char* templateName,
                                  const char* const* exclusionNames, InitStruct* init, ErrorStruct* err) {
  return FilterRegistryFileWith(FilterLibraryFile(), inputPath, outputPath, templateName, exclusionNames, init,
                                err);
}
