#include "common/text_store.h"

#include "common/failures.h"

namespace felt {
namespace {
std::size_t g_used = 0;
}

bool text_store_can_reserve() {
  // Taken and given back at once: text values are allocated one by one, but
  // a program that cannot have the whole store at start is better stopped
  // before it has written anything.
  void* block = ::operator new(kTextStoreBytes, std::nothrow);
  if (block == nullptr) return false;
  ::operator delete(block);
  return true;
}

std::size_t text_store_used() { return g_used; }

void text_store_take(std::size_t bytes) {
  if (bytes > kTextStoreBytes - g_used) raise_failure(kOutOfStringSpace);
  g_used += bytes;
}

void text_store_give_back(std::size_t bytes) noexcept { g_used -= bytes; }

}  // namespace felt
