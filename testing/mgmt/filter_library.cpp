/*
 * Loads the filter library from the build tree with dlopen and binds its three C entry points. It
 * throws runtime_error when the built file name differs from the name callers load, when loading
 * fails, or when an entry point is missing. Byte-level file helpers and conversions to and from
 * the filter's UTF-16LE file format, header included, round out the file.
 */
#include "testing/mgmt/filter_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "mgmt/filter/FileHeader.h"
#include "platform/text/text.h"

namespace tarnwicke_testing {
namespace {

template <typename Fn>
Fn Bind(void* handle, const char* name) {
  void* address = dlsym(handle, name);
  if (!address) throw std::runtime_error(std::string("missing entry point ") + name);
  // dlsym returns an untyped address, which is cast to the entry point's function type.
  return reinterpret_cast<Fn>(address);
}

}  // namespace

// The library in the build tree, under the name its callers load.
FilterLibrary::FilterLibrary() {
  const std::filesystem::path file = TARNWICKE_LIBRARY_FILE;
  if (file.filename() != kTarnwickeLibrary) throw std::runtime_error("the library is built as " + file.string());
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  // On a failed load, the runtime_error carries dlerror's text.
  if (!handle_) throw std::runtime_error(dlerror());
  create = Bind<C_CreateFilterFn>(handle_, "C_CreateFilter");
  remove_entry = Bind<C_RemoveEntryFn>(handle_, "C_RemoveEntry");
  destroy = Bind<C_DestroyFilterFn>(handle_, "C_DestroyFilter");
}

FilterLibrary::~FilterLibrary() { dlclose(handle_); }

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string RegistryFile(std::wstring_view text) {
  std::wstring crlf;
  for (const wchar_t c : text) {
    // Only LF is expanded: L"a\nb" becomes a CR LF b. A CR that is already there is kept, so
    // "\r\n" becomes CR CR LF.
    if (c == L'\n') crlf += L'\r';
    crlf += c;
  }
  return std::string(kFileHeader) + tolmira::text::to_utf16le_bytes(crlf);
}

std::wstring RegistryText(std::string_view bytes) {
  // Bytes shorter than the header give an empty text, because substr starts at the smaller of the
  // two sizes.
  return tolmira::text::from_utf16le_bytes(bytes.substr(std::min(bytes.size(), kFileHeader.size())));
}

std::filesystem::path DataFolder() { return TARNWICKE_TEST_DATA; }

IFilterReg* FilterTest::Create(std::string_view input, std::string_view templ, std::string_view output,
                               int buffer_size) const {
  // The three names resolve inside the test's private folder. buffer_size is passed on unchanged
  // and defaults to 0.
  return library_.create(PathOf(input).c_str(), PathOf(templ).c_str(), PathOf(output).c_str(), buffer_size);
}

}  // namespace tarnwicke_testing
