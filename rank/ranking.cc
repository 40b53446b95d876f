#include "rank/ranking.h"

#include <algorithm>
#include <array>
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

// Sorts `keys` by their high halves, keeping the order of equal ones: a
// radix sort, one byte a pass from the lowest, so that scores in random
// order cost no mispredicted comparisons. The bytes of all four passes are
// counted in one reading of the keys. A pass whose byte is the same in
// every key changes nothing and is left out.
void sort_by_high_half(std::vector<std::uint64_t>& keys) {
  constexpr int kPasses = 4;
  std::array<std::array<std::size_t, 256>, kPasses> counts{};
  for (std::uint64_t key : keys) {
    for (int pass = 0; pass < kPasses; ++pass) ++counts[pass][(key >> (32 + 8 * pass)) & 0xFF];
  }
  std::vector<std::uint64_t> sorted(keys.size());
  for (int pass = 0; pass < kPasses; ++pass) {
    std::array<std::size_t, 256>& next = counts[pass];
    if (std::find(next.begin(), next.end(), keys.size()) != next.end()) continue;
    std::size_t start = 0;
    for (std::size_t& count : next) start += std::exchange(count, start);
    const int shift = 32 + 8 * pass;
    for (std::uint64_t key : keys) sorted[next[(key >> shift) & 0xFF]++] = key;
    keys.swap(sorted);
  }
}

}  // namespace

// The same order as exchanging neighbours whose scores stand strictly in
// the wrong order until none do, in O(N): each key holds the score's order
// above the record number, and a stable sort by the score's order keeps
// equal scores in their file order.
void rank_standings(Standings& standings) {
  const int count = standings.loaded;
  if (count < 2) return;
  std::vector<std::uint64_t> keys(static_cast<std::size_t>(count));
  for (int record = 1; record <= count; ++record) {
    keys[static_cast<std::size_t>(record - 1)] =
        std::uint64_t{highest_first(standings.score[record])} << 32 |
        static_cast<std::uint32_t>(record);
  }
  sort_by_high_half(keys);
  // Rank r takes the name and score of the record in the low half of
  // keys[r - 1]. They move along each cycle of that permutation in place,
  // each rank marked once it holds its own.
  const auto record_for = [&keys](int rank) {
    return static_cast<int>(keys[static_cast<std::size_t>(rank - 1)] & 0xFFFFFFFFu);
  };
  std::vector<bool> placed(static_cast<std::size_t>(count) + 1);
  for (int start = 1; start <= count; ++start) {
    if (placed[static_cast<std::size_t>(start)]) continue;
    Text name = std::move(standings.name[start]);
    const float score = standings.score[start];
    int rank = start;
    for (int source = record_for(rank); source != start; source = record_for(rank)) {
      standings.name[rank] = std::move(standings.name[source]);
      standings.score[rank] = standings.score[source];
      placed[static_cast<std::size_t>(rank)] = true;
      rank = source;
    }
    standings.name[rank] = std::move(name);
    standings.score[rank] = score;
    placed[static_cast<std::size_t>(rank)] = true;
  }
}

// One reading of the scores keeps the `places` smallest keys in order; in
// a file in no order of score a record rarely enters them, so each costs
// one comparison. Then each rank in turn exchanges with the place where its
// leader stands now.
void rank_leaders(Standings& standings, int places) {
  constexpr int kMostPlaces = 16;
  const int count = standings.loaded;
  places = std::min(places, count);
  if (places > kMostPlaces) {
    rank_standings(standings);
    return;
  }
  if (places <= 0) return;
  std::array<std::uint64_t, kMostPlaces> leaders{};
  int held = 0;
  for (int record = 1; record <= count; ++record) {
    const std::uint64_t key = std::uint64_t{highest_first(standings.score[record])} << 32 |
                              static_cast<std::uint32_t>(record);
    if (held == places) {
      if (key >= leaders[static_cast<std::size_t>(held - 1)]) continue;
      --held;  // the last leader drops out
    }
    int at = held++;
    for (; at > 0 && leaders[static_cast<std::size_t>(at - 1)] > key; --at) {
      leaders[static_cast<std::size_t>(at)] = leaders[static_cast<std::size_t>(at - 1)];
    }
    leaders[static_cast<std::size_t>(at)] = key;
  }
  // Where each leader's name and score stand now: their record at first.
  std::array<int, kMostPlaces> standing{};
  for (int i = 0; i < places; ++i) {
    standing[static_cast<std::size_t>(i)] =
        static_cast<int>(leaders[static_cast<std::size_t>(i)] & 0xFFFFFFFFu);
  }
  for (int rank = 1; rank <= places; ++rank) {
    const int from = standing[static_cast<std::size_t>(rank - 1)];
    if (from == rank) continue;
    // A later leader standing at `rank` moves to `from`.
    for (int later = rank; later < places; ++later) {
      if (standing[static_cast<std::size_t>(later)] == rank) {
        standing[static_cast<std::size_t>(later)] = from;
      }
    }
    std::swap(standings.name[rank], standings.name[from]);
    std::swap(standings.score[rank], standings.score[from]);
  }
}

}  // namespace felt
