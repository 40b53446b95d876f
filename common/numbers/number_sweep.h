// Sizes of the randomised sweeps of the number conversion tests.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace felt::testing {

// `count` scaled for the build: a quarter under the sanitizers, which run
// several times slower; FELT_SWEEP_SCALE (a factor such as 0.1 or 10)
// overrides.
inline std::size_t sweep_count(std::size_t count) {
  double scale = 1.0;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
  scale = 0.25;
#endif
  if (const char* text = std::getenv("FELT_SWEEP_SCALE")) scale = std::atof(text);
  const double scaled = static_cast<double>(count) * scale;
  return scaled < 1 ? 1 : static_cast<std::size_t>(scaled);
}

}  // namespace felt::testing
