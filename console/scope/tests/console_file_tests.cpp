// The scope pane's part of the console file: database nodes saved and made
// again from the stream, byte for byte, with the shared login and no
// password in the file; damaged streams refused whole; and the stream
// decoder's fuzz entry over its corpus.
#include <gtest/gtest.h>

#include <cstring>
#include <variant>

#include "console/scope/ComponentData.h"
#include "console/scope/persist/ConsoleStream.h"
#include "console/tree/NodeTypes.h"
#include "platform/mmc/com_ref.h"
#include "platform/text/bounded_copy.h"
#include "platform/ui/message_box.h"
#include "services/common/service_database_login.h"
#include "testing/fuzz_corpus.h"
#include "testing/temp_root.h"

// The stream decoder's fuzz entry; the corpus test expects it to return 0 for every input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using tolmira::mmc::ComRef;
using tolmira::text::copy_bounded;

// Every message box is recorded and answered OK, so tests can check how many warnings came and
// their exact text. TearDown removes the answerer, since the lambda holds this fixture's pointer.
class ConsoleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
      boxes_.push_back(request);
      return tolmira::ui::IDOK;
    });
  }
  void TearDown() override { tolmira::ui::SetMessageBoxAnswerer(nullptr); }

  // A scope pane not connected to a console: the file needs none.
  static ComRef<CComponentData> NewScope() { return ComRef<CComponentData>(new CComponentData()); }

  // The login "operator" with its password is given to every node, so the tests can look for these
  // strings in the saved bytes.
  static void AddDatabase(CComponentData& scope, int type, const wchar_t* server, const wchar_t* name,
                          const wchar_t* description) {
    NODEINFO header{};
    copy_bounded(header.szName, std::wstring_view(name));
    copy_bounded(header.szDescription, std::wstring_view(description));
    header.nNodeType = NODETYPE_DATABASE;
    header.pParent = &scope.Root();
    DBCONNECTINFO info;
    info.nDatabaseType = type;
    copy_bounded(info.szServer, std::wstring_view(server));
    copy_bounded(info.szDescription, std::wstring_view(description));
    copy_bounded(info.szUser, std::wstring_view(L"operator"));
    copy_bounded(info.szPassword, std::wstring_view(L"Secret-Pa55"));
    scope.CreateNode(&scope.Root(), &header, false, true)->SetConnectInfo(info, true);
  }

  // Copies only up to the stream's position after Save, which is the end of what was written; the
  // memory block behind the stream may be larger.
  static std::vector<std::uint8_t> Saved(CComponentData& scope) {
    ComRef<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
    EXPECT_EQ(scope.Save(stream.get(), TRUE), S_OK);
    HGLOBAL block = nullptr;
    EXPECT_EQ(GetHGlobalFromStream(stream.get(), &block), S_OK);
    ULARGE_INTEGER end;
    // A seek of zero from the current position reports the position without moving it.
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &end);
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
    std::vector<std::uint8_t> copy(bytes, bytes + end.QuadPart);
    GlobalUnlock(block);
    return copy;
  }

  // An empty vector writes nothing, giving Load a zero-byte stream. The seek back to the start is
  // needed because Write leaves the position at the end, where Load would find nothing to read.
  static HRESULT Load(CComponentData& scope, const std::vector<std::uint8_t>& bytes) {
    ComRef<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
    ULONG written = 0;
    if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    return scope.Load(stream.get());
  }

  tolmira::testing::TempRoot root_;
  std::vector<tolmira::ui::MessageBoxRequest> boxes_;
};

// The size is a 4-byte count plus two records of kConsoleRecordSize bytes: 4 + 2 × 1290 = 2584.
TEST_F(ConsoleFileTest, TwoDatabaseNodesComeBackByteForByte) {
  auto first = NewScope();
  AddDatabase(*first, DBCONNECT_SQLITE, L"/srv/tolmira/lab.db", L"Lab", L"The lab's terminals");
  AddDatabase(*first, DBCONNECT_ACCESS, L"C:\\old\\tolmira.mdb", L"Old Site", L"");
  const std::vector<std::uint8_t> saved = Saved(*first);
  ASSERT_EQ(saved.size(), 2584u);
  EXPECT_EQ(first->IsDirty(), S_OK);
  // Neither the login nor its password is in the file.
  const std::string raw(saved.begin(), saved.end());
  // Each character becomes its UTF-16 little-endian bytes, low byte then zero, which holds for
  // these ASCII strings: 'o' becomes 0x6F 0x00.
  for (const wchar_t* secret : {L"operator", L"Secret-Pa55"}) {
    std::string utf16;
    for (const wchar_t* c = secret; *c; ++c) utf16 += {static_cast<char>(*c), '\0'};
    EXPECT_EQ(raw.find(utf16), std::string::npos);
  }

  auto second = NewScope();
  ASSERT_EQ(Load(*second, saved), S_OK);
  const auto& nodes = second->Root().Children();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_STREQ(nodes[0]->m_szName, L"Lab");
  EXPECT_STREQ(nodes[0]->m_szDescription, L"The lab's terminals");
  EXPECT_EQ(nodes[0]->m_nNodeType, NODETYPE_DATABASE);
  EXPECT_EQ(nodes[0]->m_nImage, 0);
  EXPECT_FALSE(nodes[0]->m_bExpanded);
  EXPECT_EQ(nodes[0]->m_pDatabaseHandle, nullptr);
  EXPECT_EQ(nodes[0]->m_pConnectInfo->nDatabaseType, DBCONNECT_SQLITE);
  EXPECT_STREQ(nodes[0]->m_pConnectInfo->szServer, L"/srv/tolmira/lab.db");
  // The login is the one the console shares with the services.
  EXPECT_EQ(std::wstring(nodes[0]->m_pConnectInfo->szUser), ServiceDatabaseUser());
  EXPECT_EQ(std::wstring(nodes[0]->m_pConnectInfo->szPassword), ServiceDatabasePassword().value_or(L""));
  EXPECT_STREQ(nodes[0]->m_pConnectInfo->szMasterRepPath, L"");
  EXPECT_STREQ(nodes[1]->m_szName, L"Old Site");
  EXPECT_EQ(nodes[1]->m_pConnectInfo->nDatabaseType, DBCONNECT_ACCESS);
  // Saving the loaded scope gives the same bytes, so the load keeps every field the save writes.
  EXPECT_EQ(Saved(*second), saved);
  EXPECT_TRUE(boxes_.empty());
}

// The stream is a 4-byte little-endian count, here 0, with nothing after it.
TEST_F(ConsoleFileTest, AnEmptyConsoleIsFourZeroBytes) {
  auto scope = NewScope();
  const std::vector<std::uint8_t> saved = Saved(*scope);
  EXPECT_EQ(saved, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  ASSERT_EQ(Load(*scope, saved), S_OK);
  EXPECT_TRUE(scope->Root().Children().empty());
}

// Each case damages a two-node stream. Load must return E_FAIL, make no node, and show exactly one
// warning with the given text.
TEST_F(ConsoleFileTest, DamagedStreamsAreRefusedAndMakeNoNode) {
  auto source = NewScope();
  AddDatabase(*source, DBCONNECT_POSTGRESQL, L"db.example:5432/tolmira", L"Main", L"Head office");
  AddDatabase(*source, DBCONNECT_SQLITE, L"/srv/branch.db", L"Branch", L"");
  const std::vector<std::uint8_t> good = Saved(*source);

  const auto with = [&](auto change) {
    std::vector<std::uint8_t> bytes = good;
    change(bytes);
    return bytes;
  };
  // Writes the value little-endian into the four bytes at `at`, the layout of the count and of the
  // type field.
  const auto setInt32 = [](std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  // Offset of the second record: the 4-byte count plus the first record, 4 + 1290 = 1294. Within a
  // record, the type takes 4 bytes, the server starts at 4 + 4 = 8 and takes 520 bytes, the name
  // starts at 524 and the description at 780. So 0xFFFFFFFF read as signed is -1, and bytes 0x00
  // 0xD8 form the lone surrogate 0xD800.
  const std::size_t second = 4 + kConsoleRecordSize;
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::wstring message;
  } cases[] = {
      {"empty", {}, L"The console file is damaged: it ends before the number of its databases."},
      {"count cut", {2, 0}, L"The console file is damaged: it ends before the number of its databases."},
      {"record cut", with([](auto& b) { b.resize(b.size() - 1); }),
       L"The console file is damaged: it ends inside its database records (2 named)."},
      {"extra byte", with([](auto& b) { b.push_back(0); }),
       L"The console file is damaged: it holds more than its 2 database records."},
      {"negative count", with([&](auto& b) { setInt32(b, 0, 0xFFFFFFFFu); }),
       L"The console file is damaged: it names -1 databases."},
      {"huge count", with([&](auto& b) { setInt32(b, 0, 0x7FFFFFFFu); }),
       L"The console file is damaged: it names 2147483647 databases."},
      {"unknown type", with([&](auto& b) { setInt32(b, second, 9); }),
       L"The console file is damaged: database 2 has the unknown database type 9."},
      {"server without end", with([&](auto& b) { std::fill(b.begin() + 8, b.begin() + 8 + 520, 'x'); }),
       L"The console file is damaged: the server of database 1 cannot be read."},
      {"control character", with([&](auto& b) { b[second + 524] = 0x07; }),
       L"The console file is damaged: the name of database 2 cannot be read."},
      {"empty name", with([&](auto& b) { b[second + 524] = 0; b[second + 525] = 0; }),
       L"The console file is damaged: the name of database 2 cannot be read."},
      {"lone surrogate", with([&](auto& b) { b[second + 780] = 0x00; b[second + 781] = 0xD8; }),
       L"The console file is damaged: the description of database 2 cannot be read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    auto scope = NewScope();
    EXPECT_EQ(Load(*scope, c.bytes), E_FAIL);
    EXPECT_TRUE(scope->Root().Children().empty());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, c.message);
    EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
  }
}

// A 255-character description must come back from save and decode unchanged.
TEST_F(ConsoleFileTest, DescriptionsKeepTheir255FirstCharacters) {
  auto scope = NewScope();
  AddDatabase(*scope, DBCONNECT_SQLITE, L"/a.db", L"Long", std::wstring(255, L'd').c_str());
  const auto decoded = DecodeConsoleStream(Saved(*scope));
  ASSERT_TRUE(std::holds_alternative<std::vector<ConsoleNodeRecord>>(decoded));
  EXPECT_EQ(std::get<std::vector<ConsoleNodeRecord>>(decoded)[0].description, std::wstring(255, L'd'));
}

// The corpus holds three encoded seeds (two records, none, one), random inputs of the listed sizes
// and 3000 mutations. The sizes sit around the 4-byte count and the one- and two-record lengths,
// 1294 and 2584. The fixed seed gives every run the same inputs.
TEST(ConsoleStreamFuzzCorpus, DecoderHoldsItsPropertiesOnEveryInput) {
  const std::vector<ConsoleNodeRecord> records = {
      {DBCONNECT_SQLITE, L"/srv/lab.db", L"Lab", L"Terminals"},
      {DBCONNECT_POSTGRESQL, L"db:5432/tolmira", L"Main \u00e9\U0001F600", std::wstring(255, L'x')}};
  // Rewrites the first four bytes as a count: about one time in three 0x80000000, the most
  // negative signed count, otherwise 0 to 3. Inputs shorter than four bytes are left as they are.
  const auto setCount = [](tolmira::testing::FuzzInput& input, std::mt19937& random) {
    if (input.size() < 4) return;
    const std::uint32_t count = random() % 3 == 0 ? 0x80000000u : static_cast<std::uint32_t>(random() % 4);
    for (int i = 0; i < 4; ++i) input[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count >> (8 * i));
  };
  const auto corpus = tolmira::testing::build_fuzz_corpus({
      .seeds = {EncodeConsoleStream(records), EncodeConsoleStream({}), EncodeConsoleStream({&records[0], 1})},
      .random_sizes = {0, 3, 4, 5, 1290, 1294, 2584},
      .mutations = 3000,
      .format_mutation = setCount,
      .random_seed = 20250305,
  });
  for (const auto& input : corpus) EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
}

}  // namespace
