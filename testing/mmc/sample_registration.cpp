/*
 * Registers the library at SAMPLE_SNAPIN_FILE as an in-process class with the Both threading model
 * and returns the registration's HRESULT.
 */
#include "testing/mmc/sample_registration.h"

#include "platform/com/servers/class_registration.h"
#include "testing/mmc/sample_snapin.h"

HRESULT register_sample_snapin() {
  tolmira::com::InprocClass sample;
  sample.clsid = CLSID_SampleSnapin;
  sample.description = L"Sample snap-in";
  sample.server_path = SAMPLE_SNAPIN_FILE;
  sample.threading_model = L"Both";
  return tolmira::com::register_inproc_class(sample);
}
