// The default image and default packages that match a client.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/DBManager.h"
#include "testing/db/vosk_db_test.h"

using tolmira::text::copy_bounded;

// AddImage leaves OS NULL unless one is given, and group1 may be nullptr for a NULL GROUP1;
// AddPackage ties a package to an image by DEFIMGNUM.
class DefaultConfigurationTest : public VoskDbTest {
 protected:
  void AddImage(std::int32_t number, std::int32_t size, const wchar_t* name, const SqlValue& group1,
                const SqlValue& os = nullptr) {
    InsertRow(L"DEFIMAGE", {{L"DEFIMGNUM", number}, {L"MEDIASIZE", size}, {L"IMAGENAME", name},
                            {L"GROUP1", group1}, {L"OS", os}});
  }
  void AddPackage(std::int32_t image, const wchar_t* name, std::int32_t sequence) {
    InsertRow(L"DEFSWPKG", {{L"DEFIMGNUM", image}, {L"SWPKGNAME", name}, {L"SEQUENCE", sequence}});
  }
};

// Read from the cases: a flash of 256 fits image 1 (32) and image 2 (128), and the bigger one is
// expected; at 64 image 2 no longer fits. A Support client with flash 0 gets image 2, while a
// Support client with flash 64 and CE gets no image at all.
TEST_P(DefaultConfigurationTest, TheImageMatchesGroupsOsAndMediaSize) {
  const long handle = OpenHandle();
  AddImage(1, 32, L"Sales image", L"Sales", L"CE");
  AddImage(2, 128, L"Big image", L"*");
  AddImage(3, 16, L"No group image", nullptr);

  const struct {
    const wchar_t* group1;
    const wchar_t* os;
    std::int32_t flash;
    const wchar_t* image;  // "untouched": no match
  } cases[] = {
      {L"Sales", L"CE", 64, L"Sales image"},   {L"Sales", L"", 256, L"Big image"},
      {L"Sales", L"", 64, L"Sales image"},     {L"", L"", 0, L"No group image"},
      {L"Support", L"CE", 64, L"untouched"},   {L"Support", L"", 0, L"Big image"},
  };
  for (const auto& c : cases) {
    // IMAGENAME is preset to "untouched", so a case where nothing matches shows the struct left as
    // it was while the call still returns 1.
    tag_CLIENTINFO client;
    copy_bounded(client.GROUP1, c.group1);
    copy_bounded(client.OS, c.os);
    client.FLASHSZ = c.flash;
    tag_DEFIMAGEINFO image;
    copy_bounded(image.IMAGENAME, L"untouched");
    EXPECT_EQ(DB_GetDefaultImage(handle, &client, &image), 1) << c.group1 << DB_GetLastError();
    EXPECT_EQ(std::wstring(image.IMAGENAME), c.image) << c.group1 << " " << c.os << " " << c.flash;
  }
  tag_CLIENTINFO client;
  // A null image pointer is the one case here that returns 0, and it sets the text below.
  EXPECT_EQ(DB_GetDefaultImage(handle, &client, nullptr), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"DEFIMAGEINFO struct pointer is uninitialized");
}

// Only image 1's packages are listed, ordered by SEQUENCE rather than by insert order. The caller
// owns the nodes and frees each with delete, following pNext.
TEST_P(DefaultConfigurationTest, ThePackagesOfTheMatchingImagesAreListed) {
  const long handle = OpenHandle();
  AddImage(1, 32, L"Sales image", L"Sales");
  AddImage(2, 32, L"Other image", L"Other");
  AddPackage(1, L"Second", 2);
  AddPackage(1, L"First", 1);
  AddPackage(2, L"Foreign", 1);

  tag_CLIENTINFO client;
  copy_bounded(client.GROUP1, L"Sales");
  tag_DEFSWPKGINFOS* list = nullptr;
  ASSERT_EQ(DB_GetDefaultSWPkgs(handle, &client, &list), 1) << DB_GetLastError();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->DEFIMGNUM, 1);
  EXPECT_EQ(std::wstring(list->SWPKGNAME), L"First");
  EXPECT_EQ(list->SEQUENCE, 1);
  ASSERT_NE(list->pNext, nullptr);
  EXPECT_EQ(std::wstring(list->pNext->SWPKGNAME), L"Second");
  EXPECT_EQ(list->pNext->pNext, nullptr);
  delete list->pNext;
  delete list;

  // A group that no image names is still a success: the call returns 1 and sets list to null.
  copy_bounded(client.GROUP1, L"Nobody's");
  ASSERT_EQ(DB_GetDefaultSWPkgs(handle, &client, &list), 1) << DB_GetLastError();
  EXPECT_EQ(list, nullptr);
}

TOLMIRA_DB_TEST_SUITE(DefaultConfigurationTest);
