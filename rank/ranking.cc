#include "rank/ranking.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace felt {

// The same order as exchanging neighbours whose scores stand strictly in
// the wrong order until none do, in O(N log N): a stable sort.
void rank_standings(Standings& standings) {
  int count = standings.loaded;
  if (count < 2) return;
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(),
                   [&standings](int a, int b) { return standings.score[a] > standings.score[b]; });
  std::vector<Text> names;
  std::vector<float> scores;
  names.reserve(order.size());
  scores.reserve(order.size());
  for (int from : order) {
    names.push_back(std::move(standings.name[from]));
    scores.push_back(standings.score[from]);
  }
  for (int rank = 1; rank <= count; ++rank) {
    swap_texts(standings.name[rank], names[static_cast<std::size_t>(rank - 1)]);
    standings.score[rank] = scores[static_cast<std::size_t>(rank - 1)];
  }
}

}  // namespace felt
