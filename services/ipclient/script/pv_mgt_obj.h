#pragma once
// PV_MGT_Obj: runs the [Script] section of the same .scr and .tsp files as
// PV_IP_Obj on a terminal that the management library reaches over SNMP:
// each line goes to the wide management library's ProcCommand. It makes no
// connection and no discovery of its own.
//
// The service creates one per client whose management type is "MGT" and
// calls it through the virtual PV_IP_Obj::PivoExecScript like an agent
// object. Results: 0 success (an empty script too), 1 failure with the
// message "Error on Line: %d - MGT Error Type: %d, Error Number: %d, Error
// Data: %s" or one of the messages of script_interpreter.h.

#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/script/script_interpreter.h"
#include "platform/base/export.h"

struct tag_CLIENTINFO;

class TOLMIRA_API PV_MGT_Obj : public PV_IP_Obj {
 public:
  PV_MGT_Obj() = default;
  ~PV_MGT_Obj() override = default;

  // Stores the MAC (12 hexadecimal digits), the broadcast list and the client
  // record while pvparse runs, and tells the library the terminal's family
  // as the record's OS names it; skipQueries is not used.
  int PivoExecScript(const wchar_t* mac, const wchar_t* scriptPath, int skipQueries, wchar_t* message, int messageSize,
                     wchar_t** broadcastList, tag_CLIENTINFO* client) override;

  // Hands every line of the script's [Script] section to ProcCommand.
  int pvparse(const wchar_t* scriptPath, int skipQueries, wchar_t* message, int messageSize);

 private:
  tag_CLIENTINFO* m_mgtClient = nullptr;
  wchar_t m_mgtMac[kMacTextChars] = {};
  wchar_t** m_mgtBroadcastList = nullptr;
};
