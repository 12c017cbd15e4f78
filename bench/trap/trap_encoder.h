#pragma once
// The trap loads' traps, encoded with net-snmp: SNMP v1 enterprise-specific
// traps 6/7 of community "public", naming their sender as the agent, whose
// first binding is the INTEGER `code` (the trap's number).
#include <netinet/in.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/snmp/netsnmp_glue.h"

class TrapEncoder {
 public:
  TrapEncoder() {
    snmp_sess_init(&session_);
    session_.version = SNMP_VERSION_1;
    session_.community = reinterpret_cast<u_char*>(community_.data());
    session_.community_len = community_.size();
  }
  TrapEncoder(const TrapEncoder&) = delete;
  TrapEncoder& operator=(const TrapEncoder&) = delete;
  ~TrapEncoder() { std::free(buffer_); }

  // The trap of `agent` (network order), valid until the next call.
  std::string_view Encode(in_addr_t agent, std::int32_t code) {
    static const oid kEnterprise[] = {1, 3, 6, 1, 4, 1, 32473, 1, 1, 1};
    static const oid kBinding[] = {1, 3, 6, 1, 4, 1, 32473, 9, 1};
    const tolmira::snmp::netsnmp::PduPtr pdu(snmp_pdu_create(SNMP_MSG_TRAP));
    pdu->version = SNMP_VERSION_1;
    pdu->enterprise = snmp_duplicate_objid(kEnterprise, OID_LENGTH(kEnterprise));
    pdu->enterprise_length = OID_LENGTH(kEnterprise);
    std::memcpy(pdu->agent_addr, &agent, sizeof agent);
    pdu->trap_type = SNMP_TRAP_ENTERPRISESPECIFIC;
    pdu->specific_type = 7;
    const long value = code;
    snmp_pdu_add_variable(pdu.get(), kBinding, OID_LENGTH(kBinding), ASN_INTEGER, &value, sizeof value);
    // net-snmp encodes backwards: the message ends the buffer.
    std::size_t encoded = 0;
    if (snmp_build(&buffer_, &size_, &encoded, &session_, pdu.get()) != 0) {
      std::fprintf(stderr, "cannot encode a trap\n");
      std::exit(1);
    }
    return {reinterpret_cast<const char*>(buffer_) + size_ - encoded, encoded};
  }

 private:
  std::string community_ = "public";
  netsnmp_session session_{};
  std::size_t size_ = 256;
  u_char* buffer_ = static_cast<u_char*>(std::malloc(size_));
};
