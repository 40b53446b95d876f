/*
 * Creates run-time arrays and accounts for the shared data area. Text arrays take 4 bytes an
 * element from a counter that starts at the 4 KB reserve and is checked against 64 KB; their
 * destructor returns those bytes through give_back_data_area. Number arrays are limited only by
 * general memory, where a bad_alloc becomes "Out of memory". The caller's site is noted first, so
 * any failure points at it.
 */
#include "common/services/arrays.h"

#include <new>
#include <type_traits>

#include "common/failures/failures.h"

namespace felt {
namespace {

std::size_t g_data_area_used = kDataAreaReserve;

}  // namespace

void give_back_data_area(std::size_t bytes) noexcept { g_data_area_used -= bytes; }

template <typename Element>
void create_array(RunTimeArray<Element>& array, int upper_bound, CallSite site) {
  note_call_site(site);
  // A second creation is refused before the bound is even looked at.
  if (array.created_) raise_failure(kDuplicateDefinition);
  if (upper_bound < 0 || upper_bound > kMaxUpperBound) raise_failure(kSubscriptOutOfRange);
  std::size_t count = static_cast<std::size_t>(upper_bound) + 1;
  if constexpr (std::is_same_v<Element, Text>) {
    // The check compares against the room left, which stays non-negative because used never passes
    // 65536. 5120 elements take 20480 bytes; three of them take 61440, exactly the room left after
    // the reserve, so they fit. An array of 16384 elements needs 65536 bytes and never fits.
    if (count * kElementBytes > kDataAreaBytes - g_data_area_used) raise_failure(kOutOfMemory);
    g_data_area_used += count * kElementBytes;
    array.elements_.resize(count);
  } else {
    try {
      array.elements_.resize(count);
    } catch (const std::bad_alloc&) {
      raise_failure(kOutOfMemory);
    }
  }
  array.created_ = true;
}

// The template is defined here, so each array type used elsewhere is instantiated explicitly.
template void create_array(TextArray&, int, CallSite);
template void create_array(NumberArray&, int, CallSite);

std::size_t data_area_used() { return g_data_area_used; }

}  // namespace felt
