#pragma once
// The wall-clock time of one call, for the benchmarks' programs.
#include <chrono>
#include <utility>

template <class Call>
double ElapsedMilliseconds(Call&& call) {
  const auto start = std::chrono::steady_clock::now();
  std::forward<Call>(call)();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
