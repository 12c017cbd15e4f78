/*
 * Checks that an address inside loaded code maps back to the file it was loaded from, for the test
 * program itself and for shared libraries, and that a null address maps to nothing.
 */
#include "platform/version/module_file.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/version/version_info.h"

namespace tolmira::version {
namespace {

int function_of_the_program() { return 0; }

TEST(ModuleFile, TheProgramAndItsLibrariesAreNamedByTheirFiles) {
  const auto program = program_file();
  ASSERT_TRUE(program);
  EXPECT_EQ(program->filename(), "version_tests");
  // A function defined in this file lies in the program's own image, so its file must equal
  // program_file().
  EXPECT_EQ(module_file(reinterpret_cast<const void*>(&function_of_the_program)), program);
  const auto library = module_file(reinterpret_cast<const void*>(&read_version_info));
  ASSERT_TRUE(library);
  EXPECT_EQ(library->filename(), "libtolmira_version.so");
  EXPECT_EQ(module_file(nullptr), std::nullopt);
}

TEST(ModuleFile, ALoadedLibraryReadsItsOwnRecord) {
  void* library = ::dlopen(VERSION_SAMPLE_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  const void* marker = ::dlsym(library, "version_sample_marker");
  ASSERT_NE(marker, nullptr);
  const auto own_file = module_file(marker);
  ASSERT_TRUE(own_file);
  // equivalent compares the files themselves, so a different spelling of the same path still
  // passes.
  EXPECT_TRUE(std::filesystem::equivalent(*own_file, VERSION_SAMPLE_FILE));
  const VersionResult result = read_version_info(*own_file);
  EXPECT_EQ(result.status, VersionStatus::ok);
  EXPECT_EQ(result.info.string_value(L"InternalName"), L"version_sample");
  ::dlclose(library);
}

}  // namespace
}  // namespace tolmira::version
