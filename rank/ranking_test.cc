/*
 * Checks rank_standings against a reference order. ranked() loads players into Standings arrays
 * from index 1, ranks them and reads them back. exchanged() gives the order that swapping
 * neighbours with strictly smaller scores yields. expect_same compares the two rank by rank, on
 * chosen cases with signed zeros, denormals and ties, and on random rounds.
 */
#include "rank/ranking.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace felt {
namespace {

struct Player {
  std::string name;
  float score;
};

// Ranks `players` and gives back the names and scores in rank order,
// checking that ident and date stayed with their records.
std::vector<Player> ranked(const std::vector<Player>& players) {
  Standings standings;
  const int count = static_cast<int>(players.size());
  create_array(standings.ident, count);
  create_array(standings.name, count);
  create_array(standings.date, count);
  create_array(standings.score, count);
  // Arrays run from index 1, so record k holds player k-1, while ident and date carry k itself.
  for (int k = 1; k <= count; ++k) {
    standings.ident[k] = make_text(std::to_string(k));
    standings.date[k] = make_text("date " + std::to_string(k));
    standings.name[k] = make_text(players[static_cast<std::size_t>(k - 1)].name);
    standings.score[k] = players[static_cast<std::size_t>(k - 1)].score;
  }
  standings.loaded = count;
  rank_standings(standings);
  std::vector<Player> result;
  // Ident and date must still sit at the index they were written to, so only names and scores are
  // expected to move.
  for (int k = 1; k <= count; ++k) {
    EXPECT_EQ(standings.ident[k], make_text(std::to_string(k)));
    EXPECT_EQ(standings.date[k], make_text("date " + std::to_string(k)));
    result.push_back({std::string(standings.name[k]), standings.score[k]});
  }
  return result;
}

// The order the ranking must give: neighbours exchanged while their scores
// stand strictly in the wrong order.
std::vector<Player> exchanged(std::vector<Player> players) {
  for (bool moved = true; moved;) {
    moved = false;
    for (std::size_t i = 1; i < players.size(); ++i) {
      // Strict less-than leaves equal scores in file order, and since -0.0f < 0.0f is false, the
      // two zeros tie.
      if (players[i - 1].score < players[i].score) {
        std::swap(players[i - 1], players[i]);
        moved = true;
      }
    }
  }
  return players;
}

void expect_same(const std::vector<Player>& actual, const std::vector<Player>& expected) {
  // ASSERT ends the check on a size mismatch, before the loop can index past the shorter vector.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].name, expected[i].name) << "rank " << i + 1;
    // EXPECT_EQ on floats counts 0 and -0 as equal, so only the name tells the two zeros apart.
    EXPECT_EQ(actual[i].score, expected[i].score) << "rank " << i + 1;
  }
}

TEST(Ranking, EqualScoresKeepFileOrderAndZeroIsNegativeZero) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  const std::vector<Player> players = {
      {"zero", 0.0f},        {"minus zero", -0.0f}, {"low", -250.0f}, {"tiny", tiny},
      {"minus tiny", -tiny}, {"zero again", 0.0f},  {"top", 3e38f},   {"low again", -250.0f},
  };
  expect_same(ranked(players), exchanged(players));
  // The ranked order is top, tiny, zero, minus zero, zero again, minus tiny, low, low again, so
  // indices 2 and 3 hold the zeros in file order.
  EXPECT_EQ(ranked(players)[2].name, "zero");
  EXPECT_EQ(ranked(players)[3].name, "minus zero");
  // One score for all: no key differs anywhere.
  const std::vector<Player> all_alike = {{"a", 7.0f}, {"b", 7.0f}, {"c", 7.0f}};
  expect_same(ranked(all_alike), all_alike);
}

TEST(Ranking, SameOrderAsExchangingNeighbours) {
  // A fixed seed repeats the same rounds; counts run from 0 to 299, an empty list included, and
  // integers from -20 to 20 give many ties.
  std::mt19937 random(2026);
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1000.0f, 1000.5f, -3e38f, 3e38f};
  for (int round = 0; round < 50; ++round) {
    std::vector<Player> players;
    const int count = static_cast<int>(random() % 300);
    for (int k = 0; k < count; ++k) {
      const float score = random() % 2 ? values[random() % std::size(values)]
                                       : static_cast<float>(static_cast<int>(random() % 41) - 20);
      players.push_back({"player " + std::to_string(k), score});
    }
    SCOPED_TRACE("round " + std::to_string(round));
    expect_same(ranked(players), exchanged(players));
  }
}

}  // namespace
}  // namespace felt
