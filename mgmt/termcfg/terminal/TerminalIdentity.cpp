// The terminal's identity: computer name, SNMP location and contact, and the
// three custom fields.
#include <cctype>
#include <cstring>
#include <string>

#include "mgmt/termcfg/Nostel.h"
#include "mgmt/termcfg/terminal/TerminalName.h"
#include "mgmt/termcfg/terminal/TerminalRequest.h"
#include "mgmt/termcfg/TextRules.h"
#include "platform/text/bounded_copy.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

bool StartsWithSpace(std::string_view text) {
  return !text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0;
}

}  // namespace

// Sets the fields one SET at a time and stops at the first failure, leaving earlier fields already
// changed on the terminal.
extern "C" int SetTerminalConfig(MacIpEntry* unit, InitStruct* init, const TerminalConfig* config, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr || config == nullptr) return 0;
  TerminalRequest request(unit, init, err);
  if (request.SetTrapServerFirst("SetTerminalConfig") == 0) return 0;
  // A blank name is skipped rather than sent, so the name cannot be cleared this way.
  if (!IsBlank(field_view(config->name)) && request.Set("OidSysName", field_view(config->name)) == 0) return 0;
  // The other fields are set even when blank: that is how a field is cleared.
  const struct {
    const char* name;
    std::string_view value;
  } fields[] = {
      {"OidSysLocation", field_view(config->location)},    {"OidSysContact", field_view(config->contact)},
      {"EntOidCustomField1", field_view(config->custom1)}, {"EntOidCustomField2", field_view(config->custom2)},
      {"EntOidCustomField3", field_view(config->custom3)},
  };
  // A failure part way through leaves the fields before it changed: a failed contact SET leaves
  // location already set.
  for (const auto& field : fields) {
    if (request.Set(field.name, field.value) == 0) return 0;
  }
  return 1;
}

// The record is zeroed first, so a failing read leaves that field and all later ones empty.
extern "C" int GetTerminalConfig(MacIpEntry* unit, InitStruct* init, TerminalConfig* config, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr || config == nullptr) return 0;
  std::memset(config, 0, sizeof *config);
  TerminalRequest request(unit, init, err);
  // The domain is read before the name because ShownTerminalName needs both to build the name
  // shown.
  if (request.Get("EntOidDomainName") == 0) return 0;
  const std::string domain(request.Value());

  if (request.Get("OidSysName") == 0) return 0;
  // An empty name, or one that begins with white space, is asked for once more.
  if ((request.Value().empty() || StartsWithSpace(request.Value())) && request.Get("OidSysName") == 0) return 0;
  copy_bounded(config->name, std::string_view(ShownTerminalName(request.Value(), domain)));

  const struct {
    const char* name;
    char* field;
    std::size_t size;
  } fields[] = {
      {"OidSysLocation", config->location, sizeof config->location},
      {"OidSysContact", config->contact, sizeof config->contact},
      {"EntOidCustomField1", config->custom1, sizeof config->custom1},
      {"EntOidCustomField2", config->custom2, sizeof config->custom2},
      {"EntOidCustomField3", config->custom3, sizeof config->custom3},
  };
  // Each answer is copied within the size of its own array, taken from the table.
  for (const auto& field : fields) {
    if (request.Get(field.name) == 0) return 0;
    copy_bounded(field.field, field.size, request.Value());
  }
  return 1;
}
