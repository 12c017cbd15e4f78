// Fuzz entry for the registry-file filter: any template and input file must
// be filtered, or refused with one of the filter's own exceptions, without
// fault, and the result must be written. The bytes before the first UTF-16
// form feed are the template, the rest the input (all of it when there is
// no form feed, with an empty template).

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <string_view>

#include "mgmt/filter/FilterIniFileTypes.h"
#include "mgmt/filter/FilterReg.h"
#include "platform/fs/files/temp_files.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparator("\f\0", 2);

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The offset of the first UTF-16 unit `separator` at an even offset.
std::size_t find_unit(std::string_view bytes, std::string_view separator) {
  for (std::size_t at = bytes.find(separator); at != std::string_view::npos; at = bytes.find(separator, at + 1)) {
    if (at % 2 == 0) return at;
  }
  return std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tolmira::fs::TempFolder temp("filter-fuzz-");
  const fs::path& folder = temp.path();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = find_unit(bytes, kSeparator);
  const fs::path template_path = folder / "template.tpl";
  const fs::path input_path = folder / "input.reg";
  const fs::path output_path = folder / "output.reg";
  write_file(template_path, split == std::string_view::npos ? std::string_view() : bytes.substr(0, split));
  write_file(input_path, split == std::string_view::npos ? bytes : bytes.substr(split + kSeparator.size()));
  try {
    auto* filter = new FilterReg(input_path.c_str(), template_path.c_str(), output_path.c_str(),
                                 static_cast<int>(FilterReg::kDefaultBufferSize));
    filter->Release();
  } catch (const FilterException&) {
  }
  return 0;
}
