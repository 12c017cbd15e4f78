/*
 * Keeps an InitStruct together with the lists it points to, relinking SubnetList and RangeList
 * after each construction and assignment so they point into this object's own vectors.
 */
#include "mgmt/commands/rpc/InitCopy.h"

#include <utility>

InitCopy::InitCopy() : init_{} { Link(); }

InitCopy::InitCopy(const InitStruct& block, std::vector<std::string> subnets, std::vector<IPRange> ranges)
    : init_(block), subnets_(std::move(subnets)), ranges_(std::move(ranges)) {
  Link();
}

InitCopy::InitCopy(const InitCopy& other) : init_(other.init_), subnets_(other.subnets_), ranges_(other.ranges_) {
  Link();
}

InitCopy::InitCopy(InitCopy&& other)
    : init_(other.init_), subnets_(std::move(other.subnets_)), ranges_(std::move(other.ranges_)) {
  Link();
  // The moved-from vectors are empty, so relinking the source leaves its lists null instead of
  // pointing at strings this copy now owns.
  other.Link();
}

InitCopy& InitCopy::operator=(InitCopy other) {
  init_ = other.init_;
  subnets_.swap(other.subnets_);
  ranges_.swap(other.ranges_);
  Link();
  return *this;
}

// Both pointer arrays end with a null entry.
void InitCopy::Link() {
  subnet_pointers_.clear();
  for (std::string& subnet : subnets_) subnet_pointers_.push_back(subnet.data());
  subnet_pointers_.push_back(nullptr);
  range_pointers_.clear();
  for (IPRange& range : ranges_) range_pointers_.push_back(&range);
  range_pointers_.push_back(nullptr);
  init_.SubnetList = subnets_.empty() ? nullptr : subnet_pointers_.data();
  init_.RangeList = ranges_.empty() ? nullptr : range_pointers_.data();
}
