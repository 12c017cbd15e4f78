/*
 * Checks where the services' database user name and password come from: built-in defaults while
 * nothing is stored under SOFTWARE\Tolmira, and the stored values once they are there. A stored
 * password must be in the form ScramblePassword makes. It is read back as plain text, and any
 * other text gives no password at all.
 */
#include "services/common/service_database_login.h"

#include <gtest/gtest.h>

#include "common/password_scrambler.h"
#include "platform/registry/registry.h"
#include "testing/temp_root.h"

namespace registry = tolmira::registry;

namespace {

void store(const wchar_t* name, const std::wstring& value) {
  ASSERT_EQ(registry::write_string(registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira", name, value),
            ERROR_SUCCESS);
}

TEST(ServiceDatabaseLogin, DefaultsApplyWhileNothingIsStored) {
  tolmira::testing::TempRoot root;
  EXPECT_EQ(ServiceDatabaseUser(), L"Tolmira");
  EXPECT_EQ(ServiceDatabasePassword(), L"VandLoft");
  store(kDatabaseUserValue, L"");
  EXPECT_EQ(ServiceDatabaseUser(), L"Tolmira");
}

TEST(ServiceDatabaseLogin, StoredSettingsReplaceTheDefaults) {
  tolmira::testing::TempRoot root;
  store(kDatabaseUserValue, L"services");
  store(kDatabasePasswordValue, ScramblePassword(L"s3cret"));
  EXPECT_EQ(ServiceDatabaseUser(), L"services");
  EXPECT_EQ(ServiceDatabasePassword(), L"s3cret");
  // Unlike an empty user name, an empty stored password is taken as it is.
  store(kDatabasePasswordValue, L"");
  EXPECT_EQ(ServiceDatabasePassword(), L"");
}

TEST(ServiceDatabaseLogin, AStoredPasswordThatIsNotScrambledIsRefused) {
  tolmira::testing::TempRoot root;
  store(kDatabasePasswordValue, L"plain text");
  EXPECT_EQ(ServiceDatabasePassword(), std::nullopt);
}

}  // namespace
