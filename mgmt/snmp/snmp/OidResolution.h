#pragma once
// The numeric OID text of a request, through the OID names of MGT.INI.
#include <string>
#include <string_view>

// What an OID name comes to.
struct OidText {
  enum class Kind {
    Resolved,       // text holds the dotted OID
    Missing,        // the name (or the model's prefix) is not configured
    NotApplicable,  // "N/A": the variable does not exist on the model
  };
  Kind kind = Kind::Resolved;
  std::string text;
};

// The OID of a GET: a literal dotted OID (".1.3..." with a dot as first and
// third character) as it stands, else the resolved name, after the model's
// enterprise prefix when the name begins with "EntOid"; ".instance"
// appended when instance is not 0.
OidText GetOidText(std::string_view name, std::string_view model, int instance);

// The OID of a SET: always resolved through MGT.INI, no instance.
OidText SetOidText(std::string_view name, std::string_view model);
