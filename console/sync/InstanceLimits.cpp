/*
 * Reports a breached instance limit and ends the process. The typeid name is turned into a
 * readable type name for a message box, and then the process exits with code -1.
 */
#include "console/sync/InstanceLimits.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"

// Falls back to the mangled name when demangling fails. The unique_ptr frees, with std::free, the
// buffer that __cxa_demangle allocates.
std::string ReadableTypeName(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                       &std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

void TooManyInstances(const char* type_name) {
  std::wstring text = tolmira::text::format(L"Too many instances of object: %s", ReadableTypeName(type_name));
  tolmira::ui::MessageBox(nullptr, text, L"LimitedInstance exception", tolmira::ui::MB_OK | tolmira::ui::MB_ICONERROR);
  std::exit(-1);
}
