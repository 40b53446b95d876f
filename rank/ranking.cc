#include "rank/ranking.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace felt {
namespace {

// A key that orders scores highest first as unsigned integers do; 0 and
// -0 are one score. Scores read from a file are always finite.
std::uint32_t highest_first(float score) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(score == 0 ? 0.0f : score);
  std::uint32_t ascending = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
  return ~ascending;
}

}  // namespace

// The same order as exchanging neighbours whose scores stand strictly in
// the wrong order until none do, in O(N log N): each key holds the score's
// order and then the record number, so that equal scores keep their file
// order.
void rank_standings(Standings& standings) {
  const int count = standings.loaded;
  if (count < 2) return;
  std::vector<std::uint64_t> keys(static_cast<std::size_t>(count));
  for (int record = 1; record <= count; ++record) {
    keys[static_cast<std::size_t>(record - 1)] =
        std::uint64_t{highest_first(standings.score[record])} << 32 |
        static_cast<std::uint32_t>(record);
  }
  std::sort(keys.begin(), keys.end());
  // Rank r takes the name and score of the record in the low half of
  // keys[r - 1]. They move along each cycle of that permutation in place;
  // a placed rank's key names the rank itself.
  const auto from = [&keys](int rank) -> std::uint64_t& {
    return keys[static_cast<std::size_t>(rank - 1)];
  };
  for (int start = 1; start <= count; ++start) {
    if (from(start) == static_cast<std::uint64_t>(start)) continue;
    Text name = std::move(standings.name[start]);
    const float score = standings.score[start];
    int rank = start;
    for (;;) {
      const int source = static_cast<int>(from(rank) & 0xFFFFFFFFu);
      from(rank) = static_cast<std::uint64_t>(rank);
      if (source == start) {
        standings.name[rank] = std::move(name);
        standings.score[rank] = score;
        break;
      }
      standings.name[rank] = std::move(standings.name[source]);
      standings.score[rank] = standings.score[source];
      rank = source;
    }
  }
}

}  // namespace felt
