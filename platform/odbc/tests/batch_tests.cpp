// A batch written in one transaction, and again item by item when the
// database refuses a row of it, on both engines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/odbc/batch.h"
#include "platform/odbc/tests/sample_table.h"
#include "testing/db/db_fixture.h"
#include "testing/db/refused_writes.h"

namespace tolmira::odbc {
namespace {

struct Item {
  std::wstring name;
  std::wstring refusal;
};

class BatchTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_sample_table(db());
  }

  // The items' names in one statement, as a batch writes its rows; counts
  // the statements.
  void Insert(const std::vector<Item*>& items) {
    ++statements_;
    std::wstring sql = L"INSERT INTO SAMPLE (NAME) VALUES ";
    std::vector<Value> names;
    for (const Item* item : items) {
      sql += names.empty() ? L"(?)" : L", (?)";
      names.emplace_back(item->name);
    }
    db().execute(sql, names);
  }

  std::vector<Item*> Pointers(std::vector<Item>& items) {
    std::vector<Item*> pointers;
    for (Item& item : items) pointers.push_back(&item);
    return pointers;
  }

  std::int64_t Stored() { return db().query_int64(L"SELECT COUNT(*) FROM SAMPLE").value_or(-1); }

  int statements_ = 0;
};

TEST_P(BatchTest, OnlyTheItemsWhoseRowsAreRefusedFail) {
  std::vector<Item> items{{L"a", {}}, {L"b", {}}, {L"c", {}}};
  const auto refuse = [](Item& item, const Error& error) { item.refusal = error.message(); };
  write_batch(db(), Pointers(items), [&](const std::vector<Item*>& some) { Insert(some); }, refuse);
  EXPECT_EQ(statements_, 1) << "a batch the database takes is one statement";
  EXPECT_EQ(Stored(), 3);

  testing::refuse_writes(db(), engine(), L"no_b", L"INSERT", L"SAMPLE", L"no b here", L"NEW.NAME = 'b'");
  statements_ = 0;
  write_batch(db(), Pointers(items), [&](const std::vector<Item*>& some) { Insert(some); }, refuse);
  EXPECT_EQ(statements_, 4) << "the batch, then each item alone";
  EXPECT_EQ(Stored(), 5);
  EXPECT_TRUE(items[0].refusal.empty());
  EXPECT_NE(items[1].refusal.find(L"no b here"), std::wstring::npos);
  EXPECT_TRUE(items[2].refusal.empty());
  EXPECT_FALSE(db().in_transaction());
}

// An error that is not a row's (a table gone) is the whole batch's: nothing
// of it stands, and it is thrown.
TEST_P(BatchTest, AnErrorOfTheWholeBatchIsThrownAndLeavesNothing) {
  std::vector<Item> items{{L"a", {}}, {L"b", {}}};
  const auto write = [&](const std::vector<Item*>& some) {
    Insert(some);
    db().execute(L"INSERT INTO NO_SUCH_TABLE (NAME) VALUES ('x')");
  };
  EXPECT_THROW(write_batch(db(), Pointers(items), write, [](Item&, const Error&) { FAIL() << "no item refused"; }),
               Error);
  EXPECT_EQ(Stored(), 0);
  EXPECT_FALSE(db().in_transaction());
}

}  // namespace

TOLMIRA_DB_TEST_SUITE(BatchTest);

}  // namespace tolmira::odbc
