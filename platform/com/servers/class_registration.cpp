/*
 * Writes and removes the HKEY_CLASSES_ROOT keys that register an in-process server class, and
 * names those keys. register_inproc_class checks both ProgIDs and clears the class's old key. It
 * then sends every write through one KeyWriter, so the first failing write skips the rest and
 * decides the result. unregister_inproc_class deletes the class key and each ProgID key on its
 * own, and fails if any deletion fails.
 */
#include "platform/com/servers/class_registration.h"

#include <initializer_list>

#include "platform/fs/paths/roots.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace tolmira::com {

namespace {

using registry::HKEY_CLASSES_ROOT;

// Writes each key's default value (or a named value) in order; the first
// failure ends the run.
class KeyWriter {
 public:
  void write(const std::wstring& key, std::wstring_view name, std::wstring_view value) {
    // Once ok_ is false no later write is tried, so keys after the first failure are never
    // created, while those before it stay.
    if (ok_) ok_ = registry::write_string(HKEY_CLASSES_ROOT, key, name, value) == ERROR_SUCCESS;
  }
  void write_default(const std::wstring& key, std::wstring_view value) { write(key, L"", value); }
  bool ok() const { return ok_; }

 private:
  bool ok_ = true;
};

void write_prog_id(KeyWriter& writer, const InprocClass& inproc_class, const std::wstring& class_key,
                   std::wstring_view pointer_name, const std::wstring& prog_id) {
  if (prog_id.empty()) return;
  // For the ProgID Tolmira.Counter.1 this writes CLSID\{clsid}\ProgID with that name, then the key
  // Tolmira.Counter.1 and its CLSID subkey pointing back to the class.
  writer.write_default(class_key + L"\\" + std::wstring(pointer_name), prog_id);
  writer.write_default(prog_id, inproc_class.description);
  writer.write_default(prog_id + L"\\CLSID", guid_text(inproc_class.clsid));
}

bool remove_tree(const std::wstring& key) {
  // An empty ProgID arrives here as an empty key and counts as removed without touching the
  // registry.
  if (key.empty()) return true;
  registry::Key classes(HKEY_CLASSES_ROOT);
  const LONG rc = classes.delete_tree(key);
  // A missing key counts as removed, so unregistering twice still gives S_OK.
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

// Both ProgIDs absent or one key name each: a name with a backslash would
// reach a key below another one.
bool prog_ids_valid(const InprocClass& inproc_class) {
  for (const std::wstring* prog_id : {&inproc_class.prog_id, &inproc_class.version_independent_prog_id}) {
    if (!prog_id->empty() && !is_valid_prog_id(*prog_id)) return false;
  }
  return true;
}

}  // namespace

std::wstring class_key_name(REFCLSID clsid) { return L"CLSID\\" + guid_text(clsid); }

bool is_valid_prog_id(std::wstring_view prog_id) {
  return !prog_id.empty() && prog_id.find(L'\\') == std::wstring_view::npos;
}

HRESULT register_inproc_class(const InprocClass& inproc_class) {
  if (!prog_ids_valid(inproc_class)) return E_INVALIDARG;
  const std::wstring class_key = class_key_name(inproc_class.clsid);
  // If an earlier registration had a ThreadingModel and this one has none, this delete is what
  // makes the old value go.
  if (!remove_tree(class_key)) return SELFREG_E_CLASS;

  KeyWriter writer;
  writer.write_default(class_key, inproc_class.description);
  const std::wstring server_key = class_key + L"\\InprocServer32";
  writer.write_default(server_key, inproc_class.server_path);
  if (!inproc_class.threading_model.empty()) {
    writer.write(server_key, L"ThreadingModel", inproc_class.threading_model);
  }
  write_prog_id(writer, inproc_class, class_key, L"ProgID", inproc_class.prog_id);
  write_prog_id(writer, inproc_class, class_key, L"VersionIndependentProgID",
                inproc_class.version_independent_prog_id);
  return writer.ok() ? S_OK : SELFREG_E_CLASS;
}

HRESULT unregister_inproc_class(const InprocClass& inproc_class) {
  if (!prog_ids_valid(inproc_class)) return E_INVALIDARG;
  bool ok = remove_tree(class_key_name(inproc_class.clsid));
  // Each removal runs before the &&, so a failure on one key never skips the later ones.
  ok = remove_tree(inproc_class.prog_id) && ok;
  ok = remove_tree(inproc_class.version_independent_prog_id) && ok;
  return ok ? S_OK : SELFREG_E_CLASS;
}

std::wstring system_server_path(std::wstring_view file_name) {
  return text::widen((fs::system_dir() / text::narrow(file_name)).string());
}

}  // namespace tolmira::com
