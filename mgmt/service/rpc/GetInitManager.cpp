// The service's answer with its stored parameters.
#include <algorithm>
#include <new>

#include "mgmt/commands/rpc/MGTRpcLists.h"
#include "mgmt/service/rpc/MGTRpcManagers.h"
#include "mgmt/service/rpc/StoredParameters.h"

namespace Hovlet {

int GetInit_RPC(std::span<std::uint8_t> block, MGTBlob* subnets, MGTBlob* ranges, ErrorStruct* err,
                const tolmira::rpc::CallContext& call) {
  try {
    // The stored parameters arrive as a copy taken under the store's lock, so an MGTInit running
    // at the same time cannot change them partway through this answer. When nothing is stored, err
    // already holds code 3000.
    std::optional<InitCopy> parameters = StoredParametersOrReport(err);
    if (!parameters) return 0;
    if (!HasListEntries(*parameters)) {
      ReportEmptyLists(err);
      return 0;
    }
    // A local InitStruct, so clearing the passwords below changes only this answer and leaves the
    // stored parameters as they are.
    InitStruct init = parameters->init();
    // The passwords go only to callers that the endpoint serves.
    if (!tolmira::rpc::peer_allowed(call.caller, call.policy)) {
      std::fill(std::begin(init.SWREPPWD), std::end(init.SWREPPWD), '\0');
      std::fill(std::begin(init.FTPPWD), std::end(init.FTPPWD), '\0');
    }
    const ParameterBlock encoded = EncodeParameterBlock(init);
    // Copies only as many bytes as both the block and the encoding hold. A request for 100 bytes
    // receives the first 100 bytes of the encoded block.
    std::copy_n(encoded.begin(), std::min(block.size(), encoded.size()), block.begin());
    *subnets = PackSubnetList(parameters->subnets());
    *ranges = PackRangeList(parameters->ranges());
    return 1;
  } catch (const std::bad_alloc&) {
    // A failed allocation, whether while copying or while packing the lists, answers code 14 with
    // result 0.
    ReportNoMemory(err);
    return 0;
  }
}

}  // namespace Hovlet
