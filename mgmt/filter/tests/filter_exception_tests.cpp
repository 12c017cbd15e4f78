// Every failure of a filter run leaves the loaded library as its exception
// class, caught here by type as the library's callers catch it; malformed
// files end in the documented class, never in a crash.
#include <filesystem>
#include <functional>
#include <string>

#include "testing/mgmt/filter_library.h"

namespace tarnwicke_testing {
namespace {

using namespace std::string_literals;
namespace stdfs = std::filesystem;

const std::wstring kTemplate =
    L"[KeywordSections]\n"
    L"\"Keep-SectionSubsection\"=\"\"\n"
    L"\n"
    L"[Keep-SectionSubsection]\n"
    L"\"Kept\"=multi_sz:\"HKEY_LOCAL_MACHINE\\Software\\Kept\"\n"
    L"\n"
    L"[HKEY_LOCAL_MACHINE\\Software\\Vendor]\n"
    L"\"Mode\"=\"template\"\n";
// The good input, with the same section as the template but another value, so an untouched run
// throws nothing.
const std::wstring kInput =
    L"Windows Registry Editor Version 5.00\n"
    L"\n"
    L"[HKEY_LOCAL_MACHINE\\Software\\Vendor]\n"
    L"\"Mode\"=\"input\"\n";
// The same kind of content as single-byte text with CR LF line ends; both the template cases and
// the input cases expect it refused.
const std::string kEightBitFile = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Vendor]\r\n\"Mode\"=\"input\"\r\n";

// The class of what the call threw, caught by type, most derived first.
std::string ThrownClass(const std::function<void()>& call) {
  // The catch order matters: each class is tried before FilterException and any base it derives
  // from, so a derived exception reports its own name. InfileNotFoundEx, for one, is also caught
  // as FileNotFoundException, FilterException and std::exception (see
  // ADerivedClassIsCaughtByItsBases), so listing a base first would hide it.
  try {
    call();
  } catch (const TemplFileNotFoundEx&) {
    return "TemplFileNotFoundEx";
  } catch (const InfileNotFoundEx&) {
    return "InfileNotFoundEx";
  } catch (const InfileReadEx&) {
    return "InfileReadEx";
  } catch (const InfileWriteEx&) {
    return "InfileWriteEx";
  } catch (const OutfileWriteEx&) {
    return "OutfileWriteEx";
  } catch (const TemplOutOfMem&) {
    return "TemplOutOfMem";
  } catch (const InfileOutOfMem&) {
    return "InfileOutOfMem";
  } catch (const FileNotFoundException&) {
    return "FileNotFoundException";
  } catch (const FileReadException&) {
    return "FileReadException";
  } catch (const FileWriteException&) {
    return "FileWriteException";
  } catch (const OutOfBufferMemException&) {
    return "OutOfBufferMemException";
  } catch (const FilterException&) {
    return "FilterException";
  } catch (...) {
    return "another exception";
  }
  // Reached only when the call returns without throwing; the "nothing wrong" case expects this.
  return "nothing";
}

// n copies of 'x', for values and section names of a known length to set against the buffer size.
std::wstring Long(std::size_t n) { return std::wstring(n, L'x'); }

// Clears the write bits for owner, group and others and leaves the read bits, so the library can
// still read the file but cannot mend it in place.
void MakeReadOnly(const stdfs::path& path) {
  stdfs::permissions(path, stdfs::perms::owner_write | stdfs::perms::group_write | stdfs::perms::others_write,
                     stdfs::perm_options::remove);
}

struct FailureCase {
  const char* what;
  // Changes the files of the run in the folder, where a good template and a
  // good input have been written.
  std::function<void(const stdfs::path& folder)> arrange;
  // Passed to Create as the section buffer size; 0 stands for 100000 characters (see
  // TheBufferSizeBoundsEverySection).
  int buffer_size;
  // The class name ThrownClass must return, or "nothing" for a run without an exception.
  const char* thrown;
};

class FilterFailureTest : public FilterTest {
 protected:
  std::string Run(const FailureCase& c) {
    // remove_all also deletes folders that an earlier case created in place of a file, so each
    // case starts from the same files.
    for (const char* name : {"template.tpl", "input.reg", "output.reg"}) stdfs::remove_all(PathOf(name));
    WriteBytes(PathOf("template.tpl"), RegistryFile(kTemplate));
    WriteBytes(PathOf("input.reg"), RegistryFile(kInput));
    // The case's changes come after the good files are written, so each case only alters what it
    // tests.
    c.arrange(root_.path());
    return ThrownClass([&] {
      // When Create throws, destroy is skipped and ThrownClass reports the class; otherwise the
      // filter is destroyed and "nothing" comes back.
      IFilterReg* filter = Create("input.reg", "template.tpl", "output.reg", c.buffer_size);
      library_.destroy(filter);
    });
  }
};

TEST_F(FilterFailureTest, EachFailureLeavesAsItsClass) {
  // Both helpers return an arrange step that overwrites one file; the bytes are captured by value
  // so the step can run after the helper has returned.
  const auto templ = [](std::string bytes) {
    return [bytes](const stdfs::path& folder) { WriteBytes(folder / "template.tpl", bytes); };
  };
  const auto input = [](std::string bytes) {
    return [bytes](const stdfs::path& folder) { WriteBytes(folder / "input.reg", bytes); };
  };
  // The exact bytes the fixture writes for the input, so cutting or extending it yields known
  // lengths.
  const std::string good_input = RegistryFile(kInput);
  const FailureCase cases[] = {
      {"nothing wrong", [](const stdfs::path&) {}, 0, "nothing"},
      {"template missing", [](const stdfs::path& f) { stdfs::remove(f / "template.tpl"); }, 0,
       "TemplFileNotFoundEx"},
      {"template and input missing",
       [](const stdfs::path& f) {
         // With both files missing the template's class is expected, so the template is looked for
         // before the input.
         stdfs::remove(f / "template.tpl");
         stdfs::remove(f / "input.reg");
       },
       0, "TemplFileNotFoundEx"},
      {"input missing", [](const stdfs::path& f) { stdfs::remove(f / "input.reg"); }, 0, "InfileNotFoundEx"},
      {"template of one byte", templ("\xFF"), 0, "FileReadException"},
      {"template of an odd byte count", templ(RegistryFile(kTemplate) + "x"), 0, "FileReadException"},
      {"template of 8-bit text", templ(kEightBitFile), 0, "FileReadException"},
      {"template unreadable (a folder)",
       [](const stdfs::path& f) {
         stdfs::remove(f / "template.tpl");
         // A folder at the template's path exists but cannot be read as a file, so the case
         // expects a read failure rather than a not-found class.
         stdfs::create_directory(f / "template.tpl");
       },
       0, "FileReadException"},
      {"template without header, read-only",
       [](const stdfs::path& f) {
         // Dropping the first two bytes leaves a template without its header, which the library
         // mends in place; read-only, that write fails.
         WriteBytes(f / "template.tpl", RegistryFile(kTemplate).substr(2));
         MakeReadOnly(f / "template.tpl");
       },
       0, "FileWriteException"},
      {"input of one byte", input("\xFF"), 0, "InfileReadEx"},
      {"input cut inside a character", input(good_input.substr(0, good_input.size() - 1)), 0, "InfileReadEx"},
      {"input cut inside a surrogate pair", input(good_input + "\x3D\xD8"), 0, "InfileReadEx"},
      {"input of 8-bit text", input(kEightBitFile), 0, "InfileReadEx"},
      {"input of zeros", input(std::string(64, '\0')), 0, "InfileReadEx"},
      {"input without header, read-only",
       [&](const stdfs::path& f) {
         WriteBytes(f / "input.reg", good_input.substr(2));
         MakeReadOnly(f / "input.reg");
       },
       0, "InfileWriteEx"},
      {"output is a folder", [](const stdfs::path& f) { stdfs::create_directory(f / "output.reg"); }, 0,
       "OutfileWriteEx"},
      {"[KeywordSections] beyond the buffer",
       templ(RegistryFile(L"[KeywordSections]\n\"" + Long(130) + L"\"=\"\"\n")), 128, "OutOfBufferMemException"},
      {"[Keep-SectionSubsection] beyond the buffer",
       templ(RegistryFile(L"[KeywordSections]\n\"Keep-SectionSubsection\"=\"\"\n[Keep-SectionSubsection]\n\"K\"="
                          L"multi_sz:\"" + Long(130) + L"\"\n")),
       128, "OutOfBufferMemException"},
      {"a template section beyond the buffer",
       templ(RegistryFile(L"[HKEY_LOCAL_MACHINE\\Software\\Vendor]\n\"Mode\"=\"" + Long(130) + L"\"\n")), 128,
       "TemplOutOfMem"},
      {"template section names beyond the buffer",
       templ(RegistryFile(L"[" + Long(60) + L"1]\n[" + Long(60) + L"2]\n[" + Long(60) + L"3]\n")), 128,
       "TemplOutOfMem"},
      {"an input section beyond the buffer",
       input(RegistryFile(L"[HKEY_LOCAL_MACHINE\\Software\\Vendor]\n\"Mode\"=\"" + Long(130) + L"\"\n")), 128,
       "InfileOutOfMem"},
      {"input section names beyond the buffer",
       input(RegistryFile(L"[" + Long(60) + L"1]\n[" + Long(60) + L"2]\n[" + Long(60) + L"3]\n")), 128,
       "InfileOutOfMem"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c), c.thrown) << c.what;
}

TEST_F(FilterFailureTest, AnInputCutAnywhereIsReadOrRefused) {
  const std::string whole = ReadBytes(DataFolder() / "long_hex" / "input.reg");
  ASSERT_FALSE(whole.empty());
  // Every length from 0 up to the whole file, both ends included.
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    const std::string cut = whole.substr(0, length);
    const std::string thrown = Run({"cut", [&](const stdfs::path& f) { WriteBytes(f / "input.reg", cut); }, 0, ""});
    // Any even length from 2 on reads through, even when the cut falls mid-line: lengths 0, 1 and
    // 3 are refused, 2 and 4 are not.
    const bool whole_characters = length >= 2 && length % 2 == 0;
    EXPECT_EQ(thrown, whole_characters ? "nothing" : "InfileReadEx") << "cut after " << length << " bytes";
  }
}

TEST_F(FilterFailureTest, ADerivedClassIsCaughtByItsBases) {
  const FailureCase input_missing{"input missing", [](const stdfs::path& f) { stdfs::remove(f / "input.reg"); },
                                  0, "InfileNotFoundEx"};
  // Only the template is written; the case's arrange step then makes sure the input is absent.
  WriteBytes(PathOf("template.tpl"), RegistryFile(kTemplate));
  input_missing.arrange(root_.path());
  const auto create = [&] { Create("input.reg", "template.tpl", "output.reg"); };
  // Each EXPECT_THROW calls create anew, and every call throws again because the input stays
  // missing.
  EXPECT_THROW(create(), FileNotFoundException);
  EXPECT_THROW(create(), FilterException);
  EXPECT_THROW(create(), std::exception);
}

TEST_F(FilterFailureTest, TheBufferSizeBoundsEverySection) {
  // A list fits while its length, terminators included, stays below the
  // size less 2; 0 stands for 100000 characters.
  const auto input_with_value = [](std::size_t value_length) {
    return [value_length](const stdfs::path& f) {
      WriteBytes(f / "input.reg",
                 RegistryFile(L"[HKEY_LOCAL_MACHINE\\Software\\Vendor]\n\"Mode\"=\"" + Long(value_length) + L"\"\n"));
    };
  };
  // The characters of "Mode"="" around the value, 9, so a value of 128-4-9 = 115 gives a
  // 124-character line that fits and 116 gives a 125-character line that does not.
  const std::size_t line_overhead = std::wstring(L"\"Mode\"=\"\"").size();
  const FailureCase cases[] = {
      {"line of size less 4", input_with_value(128 - 4 - line_overhead), 128, "nothing"},
      {"line of size less 3", input_with_value(128 - 3 - line_overhead), 128, "InfileOutOfMem"},
      {"6000 characters, size 5000", input_with_value(6000), 5000, "InfileOutOfMem"},
      {"6000 characters, size 0", input_with_value(6000), 0, "nothing"},
      {"100000 characters, size 0", input_with_value(100000), 0, "InfileOutOfMem"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c), c.thrown) << c.what;
}

TEST_F(FilterFailureTest, AFailedWriteOfTheOutputIsReported) {
  WriteBytes(PathOf("template.tpl"), RegistryFile(kTemplate));
  WriteBytes(PathOf("input.reg"), RegistryFile(kInput));
  IFilterReg* filter = Create("input.reg", "template.tpl", "output.reg");
  // The output is made read-only after Create, so only the write made at Release can fail.
  MakeReadOnly(PathOf("output.reg"));
  EXPECT_EQ(ThrownClass([&] { filter->Release(); }), "OutfileWriteEx");
  // The failed write leaves the file with only the 6 bytes it already held before the release.
  EXPECT_EQ(ReadBytes(PathOf("output.reg")).size(), 6u);
}

}  // namespace
}  // namespace tarnwicke_testing
