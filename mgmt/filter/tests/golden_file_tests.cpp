// Whole filter runs through the loaded library against golden files: a
// template, an input, optionally the exclusions to apply (one per line: key
// path, a tab, value name), and the exact bytes of the expected output.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mgmt/filter/FileHeader.h"
#include "testing/mgmt/filter_library.h"
#include "platform/text/text.h"

namespace tarnwicke_testing {
namespace {

// One line of exclusions.txt: a key path and a value name.
struct Exclusion {
  std::string key_path;
  std::string value_name;
};

std::vector<Exclusion> ReadExclusions(const std::filesystem::path& file) {
  std::vector<Exclusion> exclusions;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    // A line without a tab gives the whole line as key path and an empty value name; a missing
    // file opens as a failed stream and yields no exclusions.
    const std::size_t tab = line.find('\t');
    exclusions.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
  }
  return exclusions;
}

class GoldenFileTest : public FilterTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The case's files lie in the data folder named by the test parameter.
  std::filesystem::path CaseFile(std::string_view name) const { return DataFolder() / GetParam() / name; }

  // Copies the case's files (the filter mends them in place) and runs it.
  std::string Run() {
    // The filter mends template and input in place, so it works on copies and the data files stay
    // as they are.
    std::filesystem::copy_file(CaseFile("template.tpl"), PathOf("template.tpl"));
    std::filesystem::copy_file(CaseFile("input.reg"), PathOf("input.reg"));
    IFilterReg* filter = Create("input.reg", "template.tpl", "output.reg");
    // Until the release the output holds only the header; the body is written when the filter is
    // released.
    EXPECT_EQ(ReadBytes(PathOf("output.reg")), std::string(kFileHeader)) << "before the release";
    // Exclusions take effect only between Create and Release.
    for (const auto& exclusion : ReadExclusions(CaseFile("exclusions.txt"))) {
      library_.remove_entry(filter, exclusion.key_path.c_str(), exclusion.value_name.c_str());
    }
    filter->Release();
    return ReadBytes(PathOf("output.reg"));
  }
};

TEST_P(GoldenFileTest, WritesTheExpectedBytes) {
  const std::string expected = ReadBytes(CaseFile("expected.reg"));
  // An empty or missing expected file would let an empty output pass, so it stops the case.
  ASSERT_FALSE(expected.empty());
  const std::string output = Run();
  EXPECT_EQ(output, expected) << "as text:\n"
                              << tolmira::text::narrow(RegistryText(output)) << "\nexpected:\n"
                              << tolmira::text::narrow(RegistryText(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenFileTest,
                         ::testing::Values("keyword_sections", "keep_sections", "keep_not_listed", "exclusions",
                                           "header_mending", "long_hex", "default_values"));

TEST_F(FilterTest, MendsTheHeadersOfTemplateAndInputInPlace) {
  const std::filesystem::path data = DataFolder() / "header_mending";
  const std::string template_before = ReadBytes(data / "template.tpl");
  const std::string input_before = ReadBytes(data / "input.reg");
  WriteBytes(PathOf("template.tpl"), template_before);
  WriteBytes(PathOf("input.reg"), input_before);

  library_.destroy(Create("input.reg", "template.tpl", "output.reg"));

  const std::string header(kFileHeader);
  // The template's first two bytes are replaced by the header, while the input gets the header in
  // front of all of its bytes.
  EXPECT_EQ(ReadBytes(PathOf("template.tpl")), header + template_before.substr(2));
  EXPECT_EQ(ReadBytes(PathOf("input.reg")), header + input_before);
}

}  // namespace
}  // namespace tarnwicke_testing
