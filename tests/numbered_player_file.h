// A player file of `players` records with names, dates and scores that
// vary (some negative, some tied), for tests that need a file with real
// work in it rather than particular standings.
#pragma once

#include <string>

namespace felt {

inline std::string numbered_player_file(int players) {
  std::string bytes = " 1 \r\n01-02-2026\r\n " + std::to_string(players) + " \r\n";
  for (int i = 1; i <= players; ++i) {
    bytes += "\"id" + std::to_string(i) + "\",\"Player number " + std::to_string(i) +
             "\",\"01-02-2026\"," + std::to_string((i * 37) % 50 * 100 - 700) + "\r\n";
  }
  return bytes;
}

}  // namespace felt
