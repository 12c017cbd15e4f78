// The host's registry settings: booleans, texts and their write-back, the
// TFTP root path, the missing keys that end the process, and the local
// address.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/local_address.h"
#include "services/common/host_address.h"
#include "services/host/service_settings.h"
#include "services/host/tests/host_fixture.h"

// Each pair is a stored text and the text written back for it. Only TRUE, YES or Y, in any case,
// read as true, and every boolean is written back in the canonical form, so "1" and "ON" come back
// as FALSE.
TEST_F(HostRegistryTest, BooleansReadAsTrueOnlyForTrueYesOrY) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"TRUE", L"TRUE"}, {L"true", L"TRUE"},  {L"Yes", L"TRUE"}, {L"y", L"TRUE"},
      {L"1", L"FALSE"},   {L"ON", L"FALSE"},   {L"", L"FALSE"},   {L"no", L"FALSE"},
  };
  for (const auto& [stored, written] : cases) {
    SetHostValue(L"DHCP proxy", L"enabled", stored);
    { CServiceSettings settings(m_proxy); }
    EXPECT_EQ(HostValue(L"DHCP proxy", L"enabled"), written) << stored;
  }
}

// With nothing stored, building the settings writes each value below. Booleans come back as FALSE
// and texts as empty. The root path stays <missing> while the TFTP server is disabled; the root
// path tests below enable it and get a path written.
TEST_F(HostRegistryTest, FirstRunWritesEveryValue) {
  { CServiceSettings settings(m_proxy); }
  for (const auto& [key, name, value] : std::initializer_list<std::tuple<const wchar_t*, const wchar_t*, const wchar_t*>>{
           {L"DHCP proxy", L"enabled", L"FALSE"},
           {L"DHCP proxy", L"local tftp", L"FALSE"},
           {L"DHCP proxy", L"remote tftp", L""},
           {L"DHCP proxy", L"this ip", L""},
           {L"DHCP proxy", L"ip in effect", L""},
           {L"DHCP proxy", L"boot prompt", L""},
           {L"TFTP server", L"enabled", L"FALSE"},
           {L"TFTP server", L"root path", L"<missing>"},
           {L"Client Communications", L"enabled", L"FALSE"}}) {
    EXPECT_EQ(HostValue(key, name), value) << name;
  }
}

TEST_F(HostRegistryTest, TextsSurviveAndAddressInEffectFollowsLocalTftp) {
  // 89 characters is the longest prompt kept here; the test below shows that 90 are no longer
  // taken into the field.
  const std::wstring prompt(89, L'p');
  SetHostValue(L"DHCP proxy", L"boot prompt", prompt);
  SetHostValue(L"DHCP proxy", L"remote tftp", L"10.0.0.9");
  SetHostValue(L"DHCP proxy", L"this ip", L"10.0.0.1");
  SetHostValue(L"DHCP proxy", L"ip in effect", L"stale");
  { CServiceSettings settings(m_proxy); }
  EXPECT_EQ(HostValue(L"DHCP proxy", L"boot prompt"), prompt);
  // Local TFTP is not set, so the effective address is replaced by the remote TFTP address,
  // overwriting "stale".
  EXPECT_EQ(HostValue(L"DHCP proxy", L"ip in effect"), L"10.0.0.9") << "remote TFTP";

  // "yes" counts as true, so the next run takes the host's own address as the effective one.
  SetHostValue(L"DHCP proxy", L"local tftp", L"yes");
  { CServiceSettings settings(m_proxy); }
  EXPECT_EQ(HostValue(L"DHCP proxy", L"ip in effect"), L"10.0.0.1") << "local TFTP";
}

TEST_F(HostRegistryTest, TextTooLongForItsFieldIsLeftAsStored) {
  // One character more than the prompt above. The 32-character address is likewise too long for
  // its field.
  const std::wstring prompt(90, L'p');
  const std::wstring address(32, L'1');
  SetHostValue(L"DHCP proxy", L"boot prompt", prompt);
  SetHostValue(L"DHCP proxy", L"remote tftp", address);
  {
    CServiceSettings settings(m_proxy);
    // The field stays empty rather than holding a cut-off text.
    EXPECT_EQ(settings.m_bootPrompt.text, L"");
  }
  EXPECT_EQ(HostValue(L"DHCP proxy", L"boot prompt"), prompt);
  EXPECT_EQ(HostValue(L"DHCP proxy", L"remote tftp"), address);
  // The effective address would have come from the remote address; since that was not taken, it is
  // written as empty.
  EXPECT_EQ(HostValue(L"DHCP proxy", L"ip in effect"), L"") << "not replaced by the over-long address";
}

TEST_F(HostRegistryTest, LocalAddressIsWrittenAsThisAndEffectiveAddress) {
  {
    CServiceSettings settings(m_proxy);
    // Taking the local address writes this ip and ip in effect and sets local tftp to TRUE at
    // once, before the settings object ends. The check after the scope shows that destruction does
    // not undo it.
    settings.TakeLocalAddress(L"192.0.2.10");
    EXPECT_EQ(HostValue(L"DHCP proxy", L"this ip"), L"192.0.2.10");
    EXPECT_EQ(HostValue(L"DHCP proxy", L"ip in effect"), L"192.0.2.10");
    EXPECT_EQ(HostValue(L"DHCP proxy", L"local tftp"), L"TRUE");
  }
  EXPECT_EQ(HostValue(L"DHCP proxy", L"this ip"), L"192.0.2.10");
}

// The registry fixture has no database, so the root is the bare folder name. The database fixture
// at the end prefixes the master repository path.
TEST_F(HostRegistryTest, TftpRootWithoutDatabaseIsTheBareFolderName) {
  SetHostValue(L"TFTP server", L"enabled", L"TRUE");
  CServiceSettings settings(m_proxy);
  EXPECT_EQ(settings.m_rootPath, L"tftp root");
  EXPECT_EQ(HostValue(L"TFTP server", L"root path"), L"tftp root");
}

TEST_F(HostRegistryTest, MissingKeyEndsTheProcessWithItsMessage) {
  // The threadsafe style re-executes the test binary for each death test instead of forking the
  // running process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"DHCP proxy", "Error in dhcp registry settings"},
      {L"TFTP server", "Error in tftp registry settings"},
      {L"Client Communications", "Error in com registry settings"},
      {L"", "Error in registry settings, cannot open base key"},
  };
  for (const auto& [missing, message] : cases) {
    // Each round recreates all keys, since the round before deleted one of them.
    CreateHostKeys();
    tolmira::registry::Key base;
    ASSERT_EQ(base.open(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE", tolmira::registry::KEY_ALL_ACCESS),
              ERROR_SUCCESS);
    // An empty name deletes the Tolmira key itself, so the base key cannot be opened. Otherwise
    // only the named subkey goes, e.g. "Tolmira\\TFTP server".
    base.delete_tree(std::wstring(L"Tolmira") + (*missing ? L"\\" : L"") + missing);
    // Building the settings must end the process with exit code 1, and its standard error must
    // match the message of the missing key.
    EXPECT_EXIT({ CServiceSettings settings(m_proxy); }, ::testing::ExitedWithCode(1), message);
  }
}

// When the platform reports an interface address, GetLocalIPAddress must return 0 with that same
// address, and not the loopback one. Without one, only success and a nonzero address must go
// together.
TEST(LocalAddressTest, InterfacesGiveTheAddress) {
  DWORD address = 0;
  const std::optional<std::uint32_t> interfaceAddress = tolmira::net::local_ipv4_address();
  const int result = GetLocalIPAddress(address);
  if (interfaceAddress) {
    EXPECT_EQ(result, 0);
    EXPECT_EQ(address, *interfaceAddress);
    EXPECT_NE(IPToText(address), L"127.0.0.1");
  } else {
    EXPECT_EQ(result == 0, address != 0);
  }
}

class TftpRootTest : public HostDbTest {};

TEST_P(TftpRootTest, RootPathIsUnderTheMasterRepository) {
  SetHostValue(L"TFTP server", L"enabled", L"Y");
  // This fixture holds the proxy through a pointer, unlike the registry fixture.
  CServiceSettings settings(*m_proxy);
  // The repository path and the folder name are joined with one backslash, both in the field and
  // in the value written back.
  EXPECT_EQ(settings.m_rootPath, L"C:\\repo\\tftp root");
  EXPECT_EQ(HostValue(L"TFTP server", L"root path"), L"C:\\repo\\tftp root");
}

TOLMIRA_DB_TEST_SUITE(TftpRootTest);
