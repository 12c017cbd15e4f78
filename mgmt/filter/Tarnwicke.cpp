// The flat entry points of the registry-file filter library.
#include <new>

#include "mgmt/filter/FilterReg.h"
#include "mgmt/filter/IFilterReg.h"

extern "C" {

IFilterReg* C_CreateFilter(const char* input_path, const char* template_path, const char* output_path,
                           int buffer_size) {
  // A failure of the pass leaves as its exception, the object's memory freed.
  return new (std::nothrow) FilterReg(input_path, template_path, output_path, buffer_size);
}

void C_RemoveEntry(IFilterReg* filter, const char* key_path, const char* value_name) {
  if (filter) filter->RemoveEntry(key_path, value_name);
}

void C_DestroyFilter(IFilterReg* filter) {
  // FilterReg is the only implementation of the interface.
  delete static_cast<FilterReg*>(filter);
}

}  // extern "C"
