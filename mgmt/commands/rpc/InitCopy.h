#pragma once
// A copy of the parameters that owns its lists: its InitStruct's SubnetList
// and RangeList point into the copy (null for an empty list) and are
// released with it. Copies and moves keep the pointers right.
#include <string>
#include <vector>

#include "mgmt/snmp/config/InitStruct.h"

class InitCopy {
 public:
  // All fields zero, no lists.
  InitCopy();
  // The 27 fields of `block` (its list pointers are not read) and the lists.
  InitCopy(const InitStruct& block, std::vector<std::string> subnets, std::vector<IPRange> ranges);
  InitCopy(const InitCopy& other);
  InitCopy(InitCopy&& other);
  InitCopy& operator=(InitCopy other);
  ~InitCopy() = default;

  // The record, its lists linked; valid as long as this copy is unchanged.
  InitStruct* get() { return &init_; }
  const InitStruct& init() const { return init_; }
  const std::vector<std::string>& subnets() const { return subnets_; }
  const std::vector<IPRange>& ranges() const { return ranges_; }

 private:
  void Link();

  InitStruct init_;
  std::vector<std::string> subnets_;
  std::vector<IPRange> ranges_;
  std::vector<char*> subnet_pointers_;
  std::vector<IPRange*> range_pointers_;
};
