#include "common/text_store.h"

#include "common/failures.h"

namespace felt {
namespace {
std::size_t g_used = 0;
}

std::size_t text_store_used() { return g_used; }

void text_store_take(std::size_t bytes) {
  if (bytes > kTextStoreBytes - g_used) raise_failure(kOutOfStringSpace);
  g_used += bytes;
}

void text_store_give_back(std::size_t bytes) noexcept { g_used -= bytes; }

}  // namespace felt
