// Remote operations on the terminal's drives.

#include "services/ipclient/remote/operation_result.h"
#include "services/ipclient/remote/payload_args.h"
#include "services/ipclient/remote/pv_ip_obj.h"

namespace {

// A drive letter travels as a 16-bit character in the argument.
std::int32_t DriveArgument(wchar_t driveLetter) { return static_cast<std::int32_t>(driveLetter & 0xFFFF); }

// The 16-bit unsigned value at `offset` of a reply's fixed fields
// (argument at 4, count at 8), little-endian as on the wire.
int FixedFieldHalf(const AGENT_PACKET& packet, std::size_t offset) {
  // Offsets below 8 read the argument and the others read the count; an offset that is a multiple
  // of 4 takes the low half and any other offset takes the high half. So offset 6 gives argument
  // >> 16, offset 8 gives the low half of count, and offset 10 gives its high half.
  const auto word = static_cast<std::uint32_t>(offset < 8 ? packet.argument : packet.count);
  return static_cast<int>((offset % 4 == 0 ? word : word >> 16) & 0xFFFF);
}

}  // namespace

// When not connected this returns 1, not PIVO_NOT_CONNECTED. The drive count is read from the
// reply's argument field, and it is stored only when the result is 0 and `out` is not null.
int PV_IP_Obj::PivoGetNumDrives(int* out) {
  if (!m_connected) return 1;
  const int result = OperationResult(RequestTexts(AGENT_NUMBER_OF_DRIVES, {}), 2, 3);
  if (result == 0 && out != nullptr) *out = m_packet.argument;
  return result;
}

// The three outputs are the high half of the reply's argument and the low and high halves of its
// count. Each output is written only on result 0, and any null pointer is skipped.
int PV_IP_Obj::PivoGetDriveGeo(wchar_t driveLetter, int* first, int* second, int* third) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  // The drive letter is put into the shared packet before the request is built, so the request
  // carries it.
  m_packet.argument = DriveArgument(driveLetter);
  const int result = OperationResult(RequestTexts(AGENT_DRIVE_GEOMETRY, {}), PIVO_NO_REPLY, 1);
  if (result != 0) return result;
  if (first != nullptr) *first = FixedFieldHalf(m_packet, 6);
  if (second != nullptr) *second = FixedFieldHalf(m_packet, 8);
  if (third != nullptr) *third = FixedFieldHalf(m_packet, 10);
  return 0;
}

// Lock and unlock differ only in the command they send; both return OperationResult's code with no
// data read back.
int PV_IP_Obj::PivoLockDrive(wchar_t driveLetter) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  m_packet.argument = DriveArgument(driveLetter);
  return OperationResult(RequestTexts(AGENT_LOCK_DRIVE, {}), 1, 2);
}

int PV_IP_Obj::PivoUnLockDrive(wchar_t driveLetter) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  m_packet.argument = DriveArgument(driveLetter);
  return OperationResult(RequestTexts(AGENT_UNLOCK_DRIVE, {}), 1, 2);
}

int PV_IP_Obj::PivoGetFreeDiskSpace(wchar_t driveLetter, unsigned long* outKilobytes) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  m_packet.argument = DriveArgument(driveLetter);
  const int result = OperationResult(RequestTexts(AGENT_FREE_DISK_SPACE, {}), PIVO_NO_REPLY, 1);
  // The int32 argument goes through uint32_t first, so a value with the top bit set becomes a
  // large positive count. It is not sign-extended into `unsigned long`.
  if (result == 0 && outKilobytes != nullptr) *outKilobytes = static_cast<std::uint32_t>(m_packet.argument);
  return result;
}
