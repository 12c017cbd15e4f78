#pragma once
// The fields of the working parameter block (InitStruct, InitStructW) in
// their order: the one list that the width conversion and the RPC parameter
// block walk. fn is called once per field with that field of each record
// given, so two records of either width are walked side by side.
//
//   VisitInitFields([](auto& to, const auto& from) { ... }, narrow, wide);
template <class Fn, class... Init>
void VisitInitFields(Fn&& fn, Init&... init) {
  fn(init.DBNAME...);
  fn(init.POLLINTR...);
  fn(init.POLLINTP...);
  fn(init.UPDTHRD...);
  fn(init.RUNONCE...);
  fn(init.SWREPPATH...);
  fn(init.SWREPUSR...);
  fn(init.SWREPPWD...);
  fn(init.UPDSID...);
  fn(init.AUTOREFRESH...);
  fn(init.NEXTBOOT...);
  fn(init.DEFIMAGE...);
  fn(init.WOLDELAY...);
  fn(init.WOLMAXRTRY...);
  fn(init.CLIENTSEC...);
  fn(init.SWCOMPRESS...);
  fn(init.IMPORTFLAG...);
  fn(init.IMPTPOLL...);
  fn(init.SNMPQRYRTRY...);
  fn(init.SNMPQRYTIMEOUT...);
  fn(init.SNMPSETCMNT...);
  fn(init.SNMPGETCMNT...);
  fn(init.FTPPATH...);
  fn(init.FTPUSR...);
  fn(init.FTPPWD...);
  fn(init.RECONCILETIME...);
  fn(init.IMMDRECONCILE...);
}
