#include "common/text_store.h"

#include <new>

namespace felt {

bool text_store_can_reserve() {
  // Taken and given back at once: text values are allocated one by one, but
  // a program that cannot have the whole store at start is better stopped
  // before it has written anything.
  void* block = ::operator new(kTextStoreBytes, std::nothrow);
  if (block == nullptr) return false;
  ::operator delete(block);
  return true;
}

Text::Text(std::size_t count, char byte) {
  take_for(count, [&] { bytes_.assign(count, byte); });
}

// Made in place at its exact length, which costs less than growing an
// empty one; only the allocation can fail once the store has counted it.
Text::Text(std::string_view bytes) try : bytes_(taken_from_store(bytes)) {
} catch (const std::bad_alloc&) {
  text_store_give_back(bytes.size());
}

Text::Text(const Text& other) {
  take_for(other.size(), [&] { bytes_ = other.bytes_; });
}

Text& Text::operator=(const Text& other) {
  if (this == &other) return *this;
  const std::size_t old_size = size();
  take_for(other.size(), [&] { bytes_ = other.bytes_; });
  text_store_give_back(old_size);
  return *this;
}

}  // namespace felt
