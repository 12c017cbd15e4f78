#pragma once
// com_service end to end: the service on a thread of its own with the host
// window as its log, a private root whose base folder C:\Tolmira holds the
// db.ini of the test database, and the MASTER repository \\localhost\rep.
#include "testing/comms/comms_test_support.h"

class ComServiceTest : public CommsDbTest {
 protected:
  void SetUp() override;

  void Command(const wchar_t* mac, const wchar_t* action, const wchar_t* arg1 = L"", const wchar_t* arg2 = L"");

  long commandDb = 0;
};
