// Where in a main routine the statement now running was called from. The
// failure report shows it as its location, so that a sysop or a developer
// can tell one failing call from another across runs of the same build.
#pragma once

#include <cstdint>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace felt {

// The file, line and column of a call, taken where a defaulted
// `CallSite site = CallSite::current()` parameter is filled in. A helper
// that a main routine calls takes its caller's site the same way and hands
// it down, so that the site is always a step of the main routine. The
// column tells two calls on one line apart: std::source_location gives it
// where the standard library has it, the compiler's builtin elsewhere.
struct CallSite {
  const char* file = "";
  unsigned line = 0;
  unsigned column = 0;

#if defined(__cpp_lib_source_location)
  static constexpr CallSite current(
      std::source_location where = std::source_location::current()) noexcept {
    return {where.file_name(), where.line(), where.column()};
  }
#elif defined(__has_builtin) && __has_builtin(__builtin_COLUMN)
  static constexpr CallSite current(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE(),
                                    unsigned column = __builtin_COLUMN()) noexcept {
    return {file, line, column};
  }
#else
#error "no way to learn a call's column: std::source_location or __builtin_COLUMN is needed"
#endif
};

// Records `site` as the call that is running now. Operations that a main
// routine calls take a defaulted `CallSite` and note it first.
void note_call_site(CallSite site) noexcept;

// A 16-bit value naming the noted call: the same call gives the same value
// on every run; different calls give different values.
std::uint16_t noted_call_site_code() noexcept;

}  // namespace felt
