// Letter case as the programs know it: only the ASCII letters a to z have
// capitals (and A to Z small letters); every other byte, code page 437 letters included, stays as
// it is, whatever the locale says.
#pragma once

#include <string_view>

namespace felt {

// 'a' -> 'A'; '\x84' (a with diaeresis) -> '\x84'.
constexpr char to_capital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// 'A' -> 'a', for the names and texts shown to the sysop in small letters.
constexpr char to_small(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `a` and `b` are the same text apart from the case of a to z.
constexpr bool equal_apart_from_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_capital(a[i]) != to_capital(b[i])) return false;
  }
  return true;
}

}  // namespace felt
