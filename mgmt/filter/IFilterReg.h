#pragma once
// The interface of the registry-file filter library Tarnwicke, which its
// callers load by name (kTarnwickeLibrary) and bind with dlsym.
//
// C_CreateFilter reads a template and an input registry file and keeps the
// filtered result in a filter object; the output file then holds only its
// header. The caller may edit the result through IFilterReg, then either
// Release the object, which writes the output file, or C_DestroyFilter it,
// which writes nothing more. Failures leave the library as the exceptions of
// FilterIniFileTypes.h.
#include <string>

#include "mgmt/filter/FilterIniFileTypes.h"

// The file name under which the library is loaded.
inline constexpr const char kTarnwickeLibrary[] = "libTarnwicke.so";

// A filter object. The operations take their texts in the platform's 8-bit
// code page, occupy their table slots in the order declared, and compare
// key paths and value names exactly, case included.
class TOLMIRA_API IFilterReg {
 public:
  // Removes one value of a key. The value name is read as the start of a
  // registry-file line: "Name" in double quotes names the value Name, and
  // @ names the key's default value. An empty value name removes the key
  // with every key below it, as RemoveKey does.
  virtual void RemoveEntry(const char* key_path, const char* value_name) = 0;
  virtual void RemoveEntry(const std::string& key_path, const std::string& value_name) = 0;
  // Removes every value of the key and of every key below it.
  virtual void RemoveKey(const char* key_path) = 0;
  // Adds or replaces a value; `value` is in registry-file notation (for
  // example "text" in double quotes, or dword:00000001).
  virtual void AddEntry(const char* key_path, const char* value_name, const char* value) = 0;
  virtual void AddEntry(const std::string& key_path, const std::string& value_name,
                        const std::string& value) = 0;
  // Writes the output file and ends the object, which is gone even when the
  // write fails (OutfileWriteEx).
  virtual void Release() = 0;

 protected:
  IFilterReg() = default;
  IFilterReg(const IFilterReg&) = default;
  IFilterReg& operator=(const IFilterReg&) = default;
  // Objects end through Release or C_DestroyFilter, never through delete.
  ~IFilterReg() = default;
};

extern "C" {

// Runs the filter pass and returns the filter object, or nullptr when there
// is no memory for it. A buffer size of 0 means 100000 characters: every
// section and every list of section names must fit the buffer.
TOLMIRA_API IFilterReg* C_CreateFilter(const char* input_path, const char* template_path,
                                             const char* output_path, int buffer_size);

// RemoveEntry of a filter object; nothing for a null object.
TOLMIRA_API void C_RemoveEntry(IFilterReg* filter, const char* key_path,
                                     const char* value_name);

// Ends a filter object without writing its output file; nothing for a null
// object.
TOLMIRA_API void C_DestroyFilter(IFilterReg* filter);

}  // extern "C"

// The types of the entry points, for dlsym.
using C_CreateFilterFn = decltype(&C_CreateFilter);
using C_RemoveEntryFn = decltype(&C_RemoveEntry);
using C_DestroyFilterFn = decltype(&C_DestroyFilter);
