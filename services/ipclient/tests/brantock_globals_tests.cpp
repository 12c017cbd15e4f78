/*
 * Tests of library-wide state: the transfer text setters and their length limit, the Wake-on-LAN
 * tuning, readiness after Brantock, the list of live objects kept per owner thread, and the
 * compare-and-set state of an object.
 */
#include <gtest/gtest.h>

#include <thread>

#include "services/ipclient/brantock.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/holdvane_listener.h"
#include "services/ipclient/remote/live_objects.h"
#include "services/ipclient/remote/pv_ip_obj.h"

namespace {

TEST(GlobalSettings, TextSettersKeepTheOldValueForTextsThatDoNotFit) {
  using Setter = int (*)(const wchar_t*);
  struct Case {
    Setter set;
    std::wstring GlobalTransferSettings::*field;
  };
  const Case cases[] = {
      {SetGlobalUID, &GlobalTransferSettings::shareUser},
      {SetGlobalPWD, &GlobalTransferSettings::sharePassword},
      {SetGlobalDomain, &GlobalTransferSettings::shareDomain},
      {SetGlobalShare, &GlobalTransferSettings::share},
      {SetGlobalFTPServer, &GlobalTransferSettings::ftpServer},
      {SetGlobalFTPUID, &GlobalTransferSettings::ftpUser},
      {SetGlobalFTPPWD, &GlobalTransferSettings::ftpPassword},
      {SetDeliveryType, &GlobalTransferSettings::deliveryType},
  };
  // 258 characters are accepted and 259 rejected.
  const std::wstring longest(258, L's');
  const std::wstring tooLong(259, L't');
  for (const Case& c : cases) {
    // Each setter returns 1 when it stores a text and 0 for null, empty or too long texts, which
    // leave the previous value in place.
    EXPECT_EQ(c.set(L"first"), 1);
    EXPECT_EQ(c.set(nullptr), 0);
    EXPECT_EQ(c.set(L""), 0);
    EXPECT_EQ(c.set(tooLong.c_str()), 0);
    EXPECT_EQ(GetGlobalTransferSettings().*c.field, L"first");
    EXPECT_EQ(c.set(longest.c_str()), 1);
    EXPECT_EQ(GetGlobalTransferSettings().*c.field, longest);
  }
  EXPECT_EQ(GetGlobalShare(), longest);
}

TEST(GlobalSettings, WakeOnLanTuningTakesOnlyPositiveValues) {
  EXPECT_EQ(GetGlobalTransferSettings().wolRetries, 4);
  EXPECT_EQ(GetGlobalTransferSettings().wolRetryDelay, 5);
  // Zero and negative values are ignored, keeping the defaults of 4 retries and a delay of 5.
  SetWOL_Retries(0);
  SetWOL_RetryDelay(-3);
  EXPECT_EQ(GetGlobalTransferSettings().wolRetries, 4);
  EXPECT_EQ(GetGlobalTransferSettings().wolRetryDelay, 5);
  SetWOL_Retries(9);
  SetWOL_RetryDelay(2);
  EXPECT_EQ(GetGlobalTransferSettings().wolRetries, 9);
  EXPECT_EQ(GetGlobalTransferSettings().wolRetryDelay, 2);
}

TEST(LibraryStart, ReadyOnlyAfterBrantock) {
  // Not ready before Brantock. Discovery and the listener are then moved to free ports.
  EXPECT_EQ(PivoServicesReady(), 0);
  // Discovery and the end-pause listener on free ports.
  SetDiscoveryPorts(kDiscoveryRequestPort, 0);
  SetHoldvaneListenerPort(0);
  EXPECT_EQ(Brantock(L"/opt/tolmira", nullptr), 0);
  EXPECT_EQ(PivoServicesReady(), 1);
  // Brantock stores the base directory and sets the delivery type to "FTP".
  EXPECT_EQ(GetGlobalTransferSettings().baseDirectory, L"/opt/tolmira");
  EXPECT_EQ(GetGlobalTransferSettings().deliveryType, L"FTP");
  EXPECT_FALSE(PivoExitSignalled());
  SignalPivoExit();
  EXPECT_TRUE(PivoExitSignalled());
}

TEST(LiveObjectList, ObjectsAreListedUnderTheirThreadWhileTheyLive) {
  pid_t owner = 0;
  {
    PV_IP_Obj object;
    owner = object.GetOwnerThreadId();
    PV_IP_Obj* found = nullptr;
    // WithObject returns true and hands over the object listed under that thread id.
    EXPECT_TRUE(LiveObjects().WithObject(owner, [&](PV_IP_Obj& listed) { found = &listed; }));
    EXPECT_EQ(found, &object);

    // An object of another thread is listed under that thread.
    std::thread other([&] {
      PV_IP_Obj theirs;
      EXPECT_NE(theirs.GetOwnerThreadId(), owner);
      EXPECT_TRUE(LiveObjects().WithObject(theirs.GetOwnerThreadId(), [](PV_IP_Obj&) {}));
    });
    other.join();
  }
  // Once the object's scope has ended, nothing is listed under its thread.
  EXPECT_FALSE(LiveObjects().WithObject(owner, [](PV_IP_Obj&) {}));
}

TEST(HandOverState, ChangesOnlyFromTheExpectedState) {
  PV_IP_Obj object;
  EXPECT_EQ(object.GetState(), IP_OBJ_IDLE);
  // SetState takes the new state and then the state it expects. Here it is refused because the
  // object is idle, not waiting.
  EXPECT_FALSE(object.SetState(IP_OBJ_ARRIVED, IP_OBJ_WAITING));
  EXPECT_TRUE(object.SetState(IP_OBJ_WAITING, IP_OBJ_IDLE));
  EXPECT_EQ(object.GetState(), IP_OBJ_WAITING);
}

}  // namespace
