// Where in a main routine the statement now running was called from. The
// failure report shows it as its location, so that a sysop or a developer
// can tell one failing call from another across runs of the same build.
#pragma once

#include <cstdint>
#include <source_location>

namespace felt {

using CallSite = std::source_location;

// Records `site` as the call that is running now. Operations that a main
// routine calls take a defaulted `CallSite` and note it first.
void note_call_site(CallSite site) noexcept;

// A 16-bit value naming the noted call: the same call gives the same value
// on every run; different calls give different values.
std::uint16_t noted_call_site_code() noexcept;

}  // namespace felt
