// The wire forms of the records and lists that MGTRpc carries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mgmt/commands/rpc/MGTRpcLists.h"
#include "mgmt/commands/rpc/MGTRpcRecords.h"
#include "platform/text/bounded_copy.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// Checks the byte layouts that the MGTRpc record and list encoders produce, field by field at
// fixed offsets, and that decoding and then re-encoding gives back the same bytes. Int32At and
// TextAt read a block directly, so the offsets are checked without relying on the decoders. The
// list tests cover how subnet texts and 32-byte address ranges are packed and unpacked, the single
// zero byte of an empty list, the bound of 127 entries and how malformed blobs are cut. Int32At
// reads four bytes little-endian as a signed value; the top byte is cast to uint32 first, so
// shifting it by 24 stays unsigned.
std::int32_t Int32At(const ParameterBlock& block, std::size_t offset) {
  return static_cast<std::int32_t>(block[offset] | block[offset + 1] << 8 | block[offset + 2] << 16 |
                                   static_cast<std::uint32_t>(block[offset + 3]) << 24);
}

// Reads up to the first NUL from offset, so a NUL must lie inside the block somewhere after
// offset.
std::string TextAt(const ParameterBlock& block, std::size_t offset) {
  return reinterpret_cast<const char*>(block.data() + offset);
}

// Every field gets a distinct value. The negative SNMPQRYTIMEOUT and IMMDRECONCILE check sign
// handling, and 0x01020304 has four different bytes, so a wrong byte order shows.
InitStruct SampleInit() {
  InitStruct init{};
  copy_bounded(init.DBNAME, "TOLMIRA");
  init.POLLINTR = 1000;
  copy_bounded(init.SWREPPATH, "\\\\server\\repository\\");
  copy_bounded(init.SWREPUSR, "repouser");
  copy_bounded(init.SWREPPWD, "repo-secret");
  init.WOLDELAY = 30;
  init.SNMPQRYRTRY = 3;
  init.SNMPQRYTIMEOUT = -5000;
  copy_bounded(init.SNMPSETCMNT, "private");
  copy_bounded(init.SNMPGETCMNT, "public");
  copy_bounded(init.FTPPATH, "ftp.example");
  copy_bounded(init.FTPPWD, "ftp-secret");
  init.RECONCILETIME = 0x01020304;
  init.IMMDRECONCILE = -1;
  return init;
}

TEST(ParameterBlock, FieldsLieAtTheirOffsets) {
  InitStruct init = SampleInit();
  // Bytes after a text's terminator never travel.
  std::memset(init.FTPUSR, 'x', sizeof init.FTPUSR);
  // FTPUSR becomes "xxxx", and 'x' bytes still fill the rest of the field behind its terminator.
  init.FTPUSR[4] = '\0';
  const ParameterBlock block = EncodeParameterBlock(init);
  EXPECT_EQ(TextAt(block, 0), "TOLMIRA");
  // DBNAME takes bytes 0 to 11, so POLLINTR starts at 12.
  EXPECT_EQ(Int32At(block, 12), 1000);
  EXPECT_EQ(TextAt(block, 28), "\\\\server\\repository\\");
  // SWREPPATH spans 384 bytes, from 28 to 411, so SWREPUSR starts at 412; SWREPUSR's 129 bytes
  // then put SWREPPWD at 541.
  EXPECT_EQ(TextAt(block, 412), "repouser");
  EXPECT_EQ(TextAt(block, 541), "repo-secret");
  // The integers from 800 sit in consecutive 4-byte slots, so a field's index times 4 gives its
  // offset.
  EXPECT_EQ(Int32At(block, 800 + 3 * 4), 30);      // WOLDELAY
  EXPECT_EQ(Int32At(block, 800 + 9 * 4), 3);       // SNMPQRYRTRY
  EXPECT_EQ(Int32At(block, 800 + 10 * 4), -5000);  // SNMPQRYTIMEOUT
  // Eleven slots end at 844, where SNMPSETCMNT starts; each community field takes 17 bytes, which
  // puts SNMPGETCMNT at 861 and FTPPATH at 878.
  EXPECT_EQ(TextAt(block, 844), "private");
  EXPECT_EQ(TextAt(block, 861), "public");
  EXPECT_EQ(TextAt(block, 878), "ftp.example");
  // FTPPATH's 513 bytes put FTPUSR at 1391.
  EXPECT_EQ(TextAt(block, 1391), "xxxx");
  // Byte 1396, one past the terminator at 1395, was 'x' in the struct but is zero on the wire.
  EXPECT_EQ(block[1391 + 5], 0);
  EXPECT_EQ(TextAt(block, 1520), "ftp-secret");
  // FTPPWD ends at 1648; bytes 1649 to 1651 are zero padding that brings the last two integers to
  // 1652.
  EXPECT_EQ(block[1649], 0);
  EXPECT_EQ(block[1650], 0);
  EXPECT_EQ(block[1651], 0);
  EXPECT_EQ(Int32At(block, 1652), 0x01020304);
  EXPECT_EQ(Int32At(block, 1656), -1);

  InitStruct back{};
  DecodeParameterBlock(block, back);
  // Re-encoding equals the block only because every byte past each terminator is zero, as checked
  // above.
  EXPECT_EQ(EncodeParameterBlock(back), block);
  EXPECT_EQ(field_view(back.SNMPGETCMNT), "public");
  // Decoding leaves the list pointer null; the list does not travel in this block.
  EXPECT_EQ(back.SubnetList, nullptr);
}

TEST(ParameterBlock, TextsReadFromTheWireAreAlwaysTerminated) {
  ParameterBlock block;
  block.fill('A');
  InitStruct init{};
  DecodeParameterBlock(block, init);
  // With no terminator on the wire, each text is cut one below its field size: 12, 384 and 129
  // bytes give 11, 383 and 128 characters.
  EXPECT_EQ(field_view(init.DBNAME).size(), 11u);
  EXPECT_EQ(field_view(init.SWREPPATH).size(), 383u);
  EXPECT_EQ(field_view(init.FTPPWD).size(), 128u);
}

TEST(ErrorRecord, TypeCodeAndTextTravelInFixedPlaces) {
  ErrorStruct err{1, 3001, {}};
  copy_bounded(err.text, "MGtInit: empty subnet or SNMP range list");
  const ErrorRecordBytes bytes = EncodeErrorRecord(err);
  // type sits at byte 0 and code at byte 4, little-endian; 3001 is 0x0BB9, so byte 4 is 0xB9 and
  // byte 5 is 0x0B. The text begins at byte 8.
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[4], 3001 & 0xFF);
  EXPECT_EQ(bytes[5], 3001 >> 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 8)), err.text);
  const ErrorStruct back = DecodeErrorRecord(bytes);
  EXPECT_EQ(back.type, 1);
  EXPECT_EQ(back.code, 3001);
  EXPECT_STREQ(back.text, err.text);
}

TEST(TrapRecords, EntryAndSearchHaveTheirLayouts) {
  const TrapEntry entry{{0x00, 0x10, 0xA4, 0x01, 0x02, 0x03}, 6, 7, 12, 0, 1700000000};
  const TrapEntryBytes entry_bytes = EncodeTrapEntry(entry);
  // The MAC fills bytes 0 to 5 and two padding bytes follow. The numbers then start at 8 in 4-byte
  // steps, so the third one, 12, lies at 16.
  EXPECT_EQ(entry_bytes[2], 0xA4);
  EXPECT_EQ(entry_bytes[6], 0);  // padding
  EXPECT_EQ(entry_bytes[8], 6);
  EXPECT_EQ(entry_bytes[16], 12);
  EXPECT_EQ(DecodeTrapEntry(entry_bytes), entry);

  // byMac takes bytes 0 to 3, the MAC bytes 4 to 9, and the four 4-byte filters bytes 12 to 27.
  const TrapSearch search{1, {1, 2, 3, 4, 5, 6}, {-1, 6, -1, -1}, 0, 0x0000000100000002ULL, 65535, 9};
  const TrapSearchBytes search_bytes = EncodeTrapSearch(search);
  EXPECT_EQ(search_bytes[4], 1);      // MAC after byMac
  EXPECT_EQ(search_bytes[12], 0xFF);  // filter[0] = -1
  EXPECT_EQ(search_bytes[16], 6);     // filter[1]
  EXPECT_EQ(search_bytes[32], 2);     // start sequence, low word first
  EXPECT_EQ(search_bytes[36], 1);
  EXPECT_EQ(search_bytes[40], 0xFF);  // position 65535
  EXPECT_EQ(search_bytes[41], 0xFF);
  EXPECT_EQ(search_bytes[44], 9);  // steps
  EXPECT_EQ(DecodeTrapSearch(search_bytes), search);
}

// Given a string_view with an explicit length, embedded NULs are kept as bytes.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Lists, SubnetsArePackedAsTextsWithTheirTerminators) {
  std::string a = "10.0.0.255", b = "192.168.1.255";
  char* list[] = {a.data(), b.data(), nullptr};
  const auto entries = SubnetEntries(list);
  // The NUL after each text separates the texts: 11 bytes plus 14 give the 25 expected.
  EXPECT_EQ(PackSubnetList(entries), Bytes(std::string_view("10.0.0.255\0"
                                                            "192.168.1.255\0",
                                                            25)));
  EXPECT_EQ(UnpackSubnetList(PackSubnetList(entries)), entries);

  char* empty_list[] = {nullptr};
  // A null list and a list holding only its terminator both pack to one zero byte.
  EXPECT_EQ(PackSubnetList(SubnetEntries(nullptr)), (std::vector<std::uint8_t>{0}));
  EXPECT_EQ(PackSubnetList(SubnetEntries(empty_list)), (std::vector<std::uint8_t>{0}));
}

TEST(Lists, RangesArePackedAs32BytesEach) {
  IPRange first{}, second{};
  copy_bounded(first.begin, "10.0.0.1");
  copy_bounded(first.end, "10.0.0.20");
  copy_bounded(second.begin, "10.0.1.1");
  copy_bounded(second.end, "10.0.1.9");
  IPRange* list[] = {&first, &second, nullptr};
  const auto packed = PackRangeList(RangeEntries(list));
  // Each range is 32 bytes, with begin at its offset 0 and end at 16, so two ranges make 64 bytes
  // and the second begins at 32.
  ASSERT_EQ(packed.size(), 64u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed.data() + 16)), "10.0.0.20");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed.data() + 32)), "10.0.1.1");
  const auto back = UnpackRangeList(packed);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(field_view(back[1].end), "10.0.1.9");
  // An empty range list also packs to a single zero byte, not to nothing.
  EXPECT_EQ(PackRangeList({}), (std::vector<std::uint8_t>{0}));
}

TEST(Lists, UnpackingTakesWhatIsWellFormedAndNoMore) {
  struct Case {
    std::vector<std::uint8_t> blob;
    std::vector<std::string> subnets;
    std::size_t ranges;
  };
  // A lone zero byte reads as no subnet and, being shorter than 32, as no range. Forty bytes give
  // one 32-byte range and drop the other 8, and 33 bytes drop 1. Texts without a NUL are cut to 15
  // characters.
  const Case cases[] = {
      {{}, {}, 0},
      {{0}, {}, 0},
      {Bytes(std::string_view("1.2.3.4", 7)), {"1.2.3.4"}, 0},          // last text without its NUL
      {Bytes(std::string_view("a\0\0b\0", 5)), {"a", "", "b"}, 0},      // an empty text between
      {Bytes(std::string(40, '7')), {std::string(15, '7')}, 1},         // over-long text cut
      {std::vector<std::uint8_t>(33, 'x'), {std::string(15, 'x')}, 1},  // a partial range dropped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnpackSubnetList(c.blob), c.subnets);
    const auto ranges = UnpackRangeList(c.blob);
    EXPECT_EQ(ranges.size(), c.ranges);
    // Range fields read from a blob that has no terminators also stay within kMaxAddressChars.
    for (const IPRange& range : ranges) EXPECT_LE(field_view(range.begin).size(), kMaxAddressChars);
  }
}

TEST(Lists, AListKeepsAtMost127Entries) {
  std::vector<std::string> texts(130, "10.1.1.255");
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  // CountListEntries counts all 130 entries up to the null, while SubnetEntries, packing and
  // unpacking each stop at 127.
  EXPECT_EQ(CountListEntries(list.data()), 130u);
  EXPECT_EQ(SubnetEntries(list.data()).size(), 127u);
  EXPECT_EQ(UnpackSubnetList(PackSubnetList(texts)).size(), 127u);
  std::vector<IPRange> ranges(130, IPRange{"1.1.1.1", "1.1.1.2"});
  EXPECT_EQ(PackRangeList(ranges).size(), 127u * 32u);
  // Unpacking 130 full 32-byte records also keeps 127 of them.
  EXPECT_EQ(UnpackRangeList(std::vector<std::uint8_t>(130 * 32, '1')).size(), 127u);
}

}  // namespace
