// Text values and the text store they live in. Every byte of text that a
// program holds counts against one store of 64 MiB; a text that does not fit
// fails with "Out of string space" wherever it is made. What counts is the
// length of each text, never the memory reserved behind it: a text that
// grows by doubling its room still counts only the bytes it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "common/failures/failures.h"

namespace felt {

constexpr std::size_t kTextStoreBytes = 64u << 20;

// The longest text an item can hold, in bytes.
constexpr std::size_t kLongestText = 32767;

// True when the whole store, kTextStoreBytes, can be had from the system
// now; the program checks this once at start.
bool text_store_can_reserve();

namespace detail {
// Bytes of text held now. Inline: every text that is made or ends counts.
inline std::size_t g_text_store_used = 0;
}  // namespace detail

// Bytes of text held now, over every text alive.
inline std::size_t text_store_used() noexcept { return detail::g_text_store_used; }
// Bytes the store can still take.
inline std::size_t text_store_room() noexcept {
  return kTextStoreBytes - detail::g_text_store_used;
}
// Takes `bytes` from the store, or raises "Out of string space".
inline void text_store_take(std::size_t bytes) {
  if (bytes > text_store_room()) raise_failure(kOutOfStringSpace);
  detail::g_text_store_used += bytes;
}
inline void text_store_give_back(std::size_t bytes) noexcept { detail::g_text_store_used -= bytes; }

// A text value: 8-bit bytes in code page 437, copied on assignment. Its
// length is taken from the store before it grows, so a text either fits
// whole or raises "Out of string space" and stays as it was; it is given
// back when the text is replaced or ends.
//
// A text of up to 23 bytes (a player's name, a date, most of what the
// programs hold) lives inside the object, so that making, moving and
// ending one never touches the heap; a longer one holds its bytes there.
class Text {
 public:
  // The longest text that lives inside the object: making one never
  // allocates.
  static constexpr std::size_t kLongestInline = 23;

  Text() noexcept { storage_[kTag] = 0; }
  Text(std::size_t count, char byte);
  // A copy of `bytes`, made at its length at once.
  explicit Text(std::string_view bytes) {
    storage_[kTag] = 0;
    if (bytes.size() > kShortCapacity) {
      assign_long(bytes);
      return;
    }
    text_store_take(bytes.size());
    copy_short(storage_, bytes.data(), bytes.size());
    storage_[kTag] = static_cast<char>(bytes.size());
  }
  // The bytes of `first` and then those of `second`, made at once.
  Text(std::string_view first, std::string_view second);
  Text(const Text& other) : Text(other.view()) {}
  // The moved-from text holds nothing, so its bytes count only once.
  Text(Text&& other) noexcept {
    std::memcpy(storage_, other.storage_, sizeof storage_);
    other.storage_[kTag] = 0;
  }
  Text& operator=(const Text& other);
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(storage_, other.storage_, sizeof storage_);
      other.storage_[kTag] = 0;
    }
    return *this;
  }
  ~Text() { release(); }

  std::size_t size() const noexcept { return is_long() ? long_form().size : tag(); }
  bool empty() const noexcept { return size() == 0; }
  const char* data() const noexcept { return is_long() ? long_form().bytes : storage_; }
  char operator[](std::size_t index) const noexcept { return data()[index]; }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  // Bytes may be changed in place; the length stays.
  char* begin() noexcept { return is_long() ? long_form().bytes : storage_; }
  char* end() noexcept { return begin() + size(); }
  std::string_view view() const noexcept { return {data(), size()}; }
  operator std::string_view() const noexcept { return view(); }
  std::size_t find(char byte, std::size_t from = 0) const noexcept {
    return view().find(byte, from);
  }

  // Room for `bytes` bytes in all; the store counts only what is held.
  void reserve(std::size_t bytes);
  void push_back(char byte) { append(std::string_view(&byte, 1)); }
  void append(std::string_view bytes);

  friend bool operator==(const Text& a, const Text& b) noexcept { return a.view() == b.view(); }

 private:
  // The bytes of a text longer than the object holds.
  struct LongForm {
    char* bytes;
    std::uint32_t size;
    std::uint32_t capacity;
  };
  // The last byte of the storage tells the forms apart: the length of a
  // short text, or kLongTag; a long text keeps its LongForm at the start.
  static constexpr std::size_t kStorageBytes = 24;
  static constexpr std::size_t kTag = kStorageBytes - 1;
  static constexpr std::size_t kShortCapacity = kTag;
  static_assert(kShortCapacity == kLongestInline);
  static constexpr unsigned char kLongTag = 0xFF;
  static_assert(sizeof(LongForm) <= kTag);

  // Copies `size` bytes, at most kShortCapacity, in a few fixed-size
  // moves that may overlap, reading and writing no byte outside them: a
  // call to memcpy would cost more than the copy.
  static void copy_short(char* to, const char* from, std::size_t size) noexcept {
    if (size >= 8) {
      std::uint64_t first;
      std::uint64_t middle;
      std::uint64_t last;
      std::memcpy(&first, from, 8);
      std::memcpy(&middle, from + (size > 16 ? 8 : 0), 8);
      std::memcpy(&last, from + size - 8, 8);
      std::memcpy(to, &first, 8);
      std::memcpy(to + (size > 16 ? 8 : 0), &middle, 8);
      std::memcpy(to + size - 8, &last, 8);
    } else if (size >= 4) {
      std::uint32_t first;
      std::uint32_t last;
      std::memcpy(&first, from, 4);
      std::memcpy(&last, from + size - 4, 4);
      std::memcpy(to, &first, 4);
      std::memcpy(to + size - 4, &last, 4);
    } else {
      for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
    }
  }
  unsigned char tag() const noexcept { return static_cast<unsigned char>(storage_[kTag]); }
  bool is_long() const noexcept { return tag() == kLongTag; }
  LongForm long_form() const noexcept {
    LongForm form;
    std::memcpy(&form, storage_, sizeof form);
    return form;
  }
  void set_long_form(const LongForm& form) noexcept {
    std::memcpy(storage_, &form, sizeof form);
    storage_[kTag] = static_cast<char>(kLongTag);
  }
  std::size_t capacity() const noexcept {
    return is_long() ? long_form().capacity : kShortCapacity;
  }
  void set_size(std::size_t size) noexcept;
  // Room for `bytes` in all, the bytes held kept; may raise std::bad_alloc
  // and then changes nothing.
  void make_room(std::size_t bytes);
  // Holds `bytes` instead of what it held; the store is not asked.
  void assign_bytes(std::string_view bytes);
  // An empty text takes `bytes`, too long to live in the object, from
  // the store.
  void assign_long(std::string_view bytes);
  void release() noexcept {
    text_store_give_back(size());
    if (is_long()) ::operator delete(long_form().bytes);
  }

  // Takes `bytes` from the store for `grow`, which adds that many bytes;
  // they go back when `grow` cannot get the memory.
  template <typename Grow>
  static void take_for(std::size_t bytes, Grow grow) {
    text_store_take(bytes);
    try {
      grow();
    } catch (...) {
      text_store_give_back(bytes);
      throw;
    }
  }

  alignas(LongForm) char storage_[kStorageBytes];
};

inline Text make_text(std::string_view bytes) { return Text(bytes); }

}  // namespace felt
