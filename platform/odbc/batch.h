#pragma once
// Writing a batch of items (clients, rows) with as few statements and one
// commit for all of them, and still failing only the items whose rows the
// database refuses.
//
// The batch is written in one transaction. When the database refuses a row
// of it (a constraint, a trigger, a value: Dialect::is_row_refusal), that
// transaction is rolled back and the items are written again one at a time,
// each in a transaction of its own, so that each stands or falls alone; an
// item that fails then is handed to `refused` with its error. Any other
// error of the batch's transaction (a lost connection, a lock held too
// long) is thrown once the transaction is rolled back: nothing of the batch
// stands.
//
//   write_batch(connection, clients,
//       [&](const std::vector<Client*>& some) { ...statements for `some`, throwing odbc::Error... },
//       [&](Client& client, const Error& error) { client.refusal = error.message(); });
//
// Savepoints would spare the single transactions, but psqlodbc's own
// statement savepoints (its default rollback level) release those a
// program sets.
#include <vector>

#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"

namespace tolmira::odbc {

template <typename Item, typename Write, typename Refused>
void write_batch(Connection& connection, const std::vector<Item*>& items, Write&& write, Refused&& refused) {
  if (items.empty()) return;
  try {
    Transaction together(connection);
    write(items);
    together.commit();
    return;
  } catch (const Error& error) {
    if (!connection.dialect().is_row_refusal(error)) throw;
  }
  for (Item* item : items) {
    try {
      Transaction alone(connection);
      write(std::vector<Item*>{item});
      alone.commit();
    } catch (const Error& error) {
      refused(*item, error);
    }
  }
}

}  // namespace tolmira::odbc
