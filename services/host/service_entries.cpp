/*
 * Fills the host's table of service functions with the entry points of the TFTP, PXE proxy, client
 * communications, importer and database-log libraries that are linked into this program.
 */
#include "services/host/service_entries.h"

#include "services/tftp/tftp.h"
#include "services/comms/Tremick.h"
#include "services/dbif/Vosk.h"
#include "services/importer/Quarnelle.h"
#include "services/pxeproxy/dhcp.h"

ServiceEntries LinkedServiceEntries() {
  ServiceEntries entries;
  entries.tftpService = tftp_service;
  entries.setTftpExitFlag = SetTFTPExitFlag;
  entries.dhcpService = dhcp_service;
  entries.setDhcpExitFlag = SetDHCPExitFlag;
  entries.comService = com_service;
  entries.signalComExit = SignalExit;
  entries.startImporter = StartQuarnelle;
  entries.isImporterAlive = IsQuarnelleAlive;
  entries.stopImporter = StopQuarnelle;
  entries.setDatabaseLogWindow = SetVoskHwnd;
  return entries;
}
