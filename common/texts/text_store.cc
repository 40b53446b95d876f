#include "common/texts/text_store.h"

#include <algorithm>
#include <cstring>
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
  storage_[kTag] = 0;
  take_for(count, [&] {
    make_room(count);
    std::memset(begin(), byte, count);
    set_size(count);
  });
}

// Made at its exact length; only the allocation can fail once the store
// has counted it.
void Text::assign_long(std::string_view bytes) {
  take_for(bytes.size(), [&] { assign_bytes(bytes); });
}

Text::Text(std::string_view first, std::string_view second) {
  storage_[kTag] = 0;
  const std::size_t size = first.size() + second.size();
  take_for(size, [&] {
    make_room(size);
    if (!first.empty()) std::memcpy(begin(), first.data(), first.size());
    if (!second.empty()) std::memcpy(begin() + first.size(), second.data(), second.size());
    set_size(size);
  });
}

Text& Text::operator=(const Text& other) {
  if (this == &other) return *this;
  const std::size_t old_size = size();
  take_for(other.size(), [&] { assign_bytes(other.view()); });
  text_store_give_back(old_size);
  return *this;
}

void Text::set_size(std::size_t size) noexcept {
  if (is_long()) {
    LongForm form = long_form();
    form.size = static_cast<std::uint32_t>(size);
    set_long_form(form);
  } else {
    storage_[kTag] = static_cast<char>(size);
  }
}

void Text::make_room(std::size_t bytes) {
  if (bytes <= capacity()) return;
  const std::size_t held = size();
  char* room = static_cast<char*>(::operator new(bytes));
  std::memcpy(room, data(), held);
  if (is_long()) ::operator delete(long_form().bytes);
  set_long_form({room, static_cast<std::uint32_t>(held), static_cast<std::uint32_t>(bytes)});
}

void Text::assign_bytes(std::string_view bytes) {
  if (bytes.size() > capacity()) {
    // A fresh block: the old bytes need not move into it.
    char* room = static_cast<char*>(::operator new(bytes.size()));
    if (is_long()) ::operator delete(long_form().bytes);
    set_long_form({room, 0, static_cast<std::uint32_t>(bytes.size())});
  }
  if (!bytes.empty()) std::memcpy(begin(), bytes.data(), bytes.size());
  set_size(bytes.size());
}

void Text::reserve(std::size_t bytes) { make_room(bytes); }

void Text::append(std::string_view bytes) {
  take_for(bytes.size(), [&] {
    const std::size_t held = size();
    const std::size_t wanted = held + bytes.size();
    if (wanted <= capacity()) {
      if (!bytes.empty()) std::memmove(begin() + held, bytes.data(), bytes.size());
      set_size(wanted);
      return;
    }
    // Growing by doubling, so that a text built byte by byte costs linear
    // time. `bytes` may lie in the old block: it is copied before that goes.
    const std::size_t room_bytes = std::max(wanted, 2 * capacity());
    char* room = static_cast<char*>(::operator new(room_bytes));
    std::memcpy(room, data(), held);
    std::memcpy(room + held, bytes.data(), bytes.size());
    if (is_long()) ::operator delete(long_form().bytes);
    set_long_form(
        {room, static_cast<std::uint32_t>(wanted), static_cast<std::uint32_t>(room_bytes)});
  });
}

}  // namespace felt
