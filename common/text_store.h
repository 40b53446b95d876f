// Text values and the text store they live in. Every byte of text that a
// program holds counts against one store of 64 MiB; a text that does not fit
// fails with "Out of string space" wherever it is made. What counts is the
// length of each text, never the memory reserved behind it: a text that
// grows by doubling its room still counts only the bytes it holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "common/failures.h"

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
class Text {
 public:
  Text() noexcept = default;
  Text(std::size_t count, char byte);
  // A copy of `bytes`, made at its length at once.
  explicit Text(std::string_view bytes);
  Text(const Text& other);
  // The moved-from text holds nothing, so its bytes count only once.
  Text(Text&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }
  Text& operator=(const Text& other);
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      text_store_give_back(size());
      bytes_ = std::move(other.bytes_);
      other.bytes_.clear();
    }
    return *this;
  }
  ~Text() { text_store_give_back(bytes_.size()); }

  std::size_t size() const noexcept { return bytes_.size(); }
  bool empty() const noexcept { return bytes_.empty(); }
  const char* data() const noexcept { return bytes_.data(); }
  char operator[](std::size_t index) const noexcept { return bytes_[index]; }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  // Bytes may be changed in place; the length stays.
  char* begin() noexcept { return bytes_.data(); }
  char* end() noexcept { return bytes_.data() + bytes_.size(); }
  std::string_view view() const noexcept { return bytes_; }
  operator std::string_view() const noexcept { return bytes_; }
  std::size_t find(char byte, std::size_t from = 0) const noexcept {
    return view().find(byte, from);
  }

  // Room for `bytes` bytes in all; the store counts only what is held.
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }
  void push_back(char byte) {
    take_for(1, [&] { bytes_.push_back(byte); });
  }
  void append(std::string_view bytes) {
    take_for(bytes.size(), [&] { bytes_.append(bytes); });
  }

  friend bool operator==(const Text& a, const Text& b) noexcept { return a.view() == b.view(); }

 private:
  // Bytes the store can still take.
  inline std::size_t text_store_room() noexcept {
    return kTextStoreBytes - detail::g_text_store_used;
  }
  static std::string_view taken_from_store(std::string_view bytes) {
    text_store_take(bytes.size());
    return bytes;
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

  std::string bytes_;
};

inline Text make_text(std::string_view bytes) { return Text(bytes); }

}  // namespace felt
