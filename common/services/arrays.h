// Arrays created while a program runs, indexed from 0 to an upper bound.
// The element tables of text arrays share a 64 KB data area with a fixed reserve of 4 KB, 4 bytes
// an element; number arrays come from general memory.
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "common/failures/call_site.h"
#include "common/texts/text_store.h"

namespace felt {

constexpr std::size_t kDataAreaBytes = 65536;
constexpr std::size_t kDataAreaReserve = 4096;
constexpr std::size_t kElementBytes = 4;
constexpr int kMaxUpperBound = 16383;  // 16384 elements of 4 bytes: 64 KB

void give_back_data_area(std::size_t bytes) noexcept;

template <typename Element>
class RunTimeArray {
 public:
  RunTimeArray() = default;
  RunTimeArray(const RunTimeArray&) = delete;
  RunTimeArray& operator=(const RunTimeArray&) = delete;
  ~RunTimeArray() {
    if (created_ && std::is_same_v<Element, Text>)
      give_back_data_area(elements_.size() * kElementBytes);
  }

  bool created() const { return created_; }
  std::size_t size() const { return elements_.size(); }
  // Indexes are not checked against the bounds, as in the programs, which
  // use only 0 to the upper bound; a wrong one is a bug.
  Element& operator[](int index) {
    assert(index >= 0 && static_cast<std::size_t>(index) < elements_.size());
    return elements_[static_cast<std::size_t>(index)];
  }

 private:
  template <typename E>
  friend void create_array(RunTimeArray<E>& array, int upper_bound, CallSite site);
  bool created_ = false;
  std::vector<Element> elements_;
};

using TextArray = RunTimeArray<Text>;
using NumberArray = RunTimeArray<float>;

// Creates `array` with elements 0 to `upper_bound`, every one empty or 0.
// Raises "Duplicate definition" when it exists, "Subscript out of range" for
// a bound below 0 or above 16383, "Out of memory" when there is no room (a
// text array of 16,384 elements never fits).
template <typename Element>
void create_array(RunTimeArray<Element>& array, int upper_bound,
                  CallSite site = CallSite::current());

// Bytes of the data area in use, the reserve included.
std::size_t data_area_used();

}  // namespace felt
