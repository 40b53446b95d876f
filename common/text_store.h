// Text values and the text store they live in. Every text byte that a
// program holds counts against one store of 64 MiB; a text that does not fit
// fails with "Out of string space" wherever it is made.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

namespace felt {

constexpr std::size_t kTextStoreBytes = 64u << 20;

// True when the whole store, kTextStoreBytes, can be had from the system
// now; the program checks this once at start.
bool text_store_can_reserve();

// Bytes of the text store in use now.
std::size_t text_store_used();
// Takes `bytes` from the store, or raises "Out of string space".
void text_store_take(std::size_t bytes);
void text_store_give_back(std::size_t bytes) noexcept;

template <typename T>
struct TextStoreAllocator {
  using value_type = T;
  TextStoreAllocator() noexcept = default;
  template <typename U>
  TextStoreAllocator(const TextStoreAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    text_store_take(count * sizeof(T));
    try {
      return static_cast<T*>(::operator new(count * sizeof(T)));
    } catch (const std::bad_alloc&) {
      text_store_give_back(count * sizeof(T));
      throw;
    }
  }
  void deallocate(T* pointer, std::size_t count) noexcept {
    ::operator delete(pointer);
    text_store_give_back(count * sizeof(T));
  }
  friend bool operator==(const TextStoreAllocator&, const TextStoreAllocator&) { return true; }
};

// A text value: 8-bit bytes in code page 437, copied on assignment.
using Text = std::basic_string<char, std::char_traits<char>, TextStoreAllocator<char>>;

inline Text make_text(std::string_view bytes) { return Text(bytes.data(), bytes.size()); }

}  // namespace felt
