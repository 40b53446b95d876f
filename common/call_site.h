// Where in a main routine the statement now running was called from. The
// failure report shows it as its location, so that a sysop or a developer
// can tell one failing call from another across runs of the same build.
#pragma once

#include <cstdint>

namespace felt {

// The file, line and column of a call, taken where a defaulted
// `CallSite site = CallSite::current()` parameter is filled in. Built on the
// compilers' own builtins, which both GCC and the clang of the fuzzing and
// tidy tools provide, where std::source_location is not everywhere.
struct CallSite {
  const char* file = "";
  unsigned line = 0;
  unsigned column = 0;

#if defined(__has_builtin) && __has_builtin(__builtin_COLUMN)
  static constexpr CallSite current(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE(),
                                    unsigned column = __builtin_COLUMN()) noexcept {
    return {file, line, column};
  }
#else
  static constexpr CallSite current(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) noexcept {
    return {file, line, 0};
  }
#endif
};

// Records `site` as the call that is running now. Operations that a main
// routine calls take a defaulted `CallSite` and note it first.
void note_call_site(CallSite site) noexcept;

// A 16-bit value naming the noted call: the same call gives the same value
// on every run; different calls give different values.
std::uint16_t noted_call_site_code() noexcept;

}  // namespace felt
