/*
 * Checks `rank_leaders` against `rank_standings`. It loads the same players into two standings,
 * ranks one wholly and the other for the first places only, and compares them. Settled ranks must
 * match in name and score, and the later ranks must hold the same names. Each rank must keep its
 * own record's score, found from the number that starts each name, and ident k stays at k.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "rank/ranking.h"

namespace felt {
namespace {

struct Loaded {
  std::vector<std::string> names;
  std::vector<float> scores;
};

// Loads `players` into fresh standings.
void load(Standings& standings, const Loaded& players) {
  const int count = static_cast<int>(players.names.size());
  create_array(standings.ident, count);
  create_array(standings.name, count);
  create_array(standings.date, count);
  create_array(standings.score, count);
  for (int k = 1; k <= count; ++k) {
    standings.ident[k] = make_text(std::to_string(k));
    standings.name[k] = make_text(players.names[static_cast<std::size_t>(k - 1)]);
    standings.score[k] = players.scores[static_cast<std::size_t>(k - 1)];
  }
  standings.loaded = count;
}

// The first `places` ranks are those of the whole ranking; the later ones
// hold the other names, each with its own score; ident stays.
void expect_leaders(const Loaded& players, int places) {
  Standings whole;
  load(whole, players);
  rank_standings(whole);
  Standings leaders;
  load(leaders, players);
  rank_leaders(leaders, places);
  const int count = static_cast<int>(players.names.size());
  // Ranks past the loaded count are never settled: with 3 players and 10 places, only ranks 1 to 3
  // are compared.
  const int settled = std::min(places, count);
  std::vector<std::string> rest_whole;
  std::vector<std::string> rest_leaders;
  for (int k = 1; k <= count; ++k) {
    EXPECT_EQ(leaders.ident[k], make_text(std::to_string(k)));
    const std::string name(leaders.name[k]);
    if (k <= settled) {
      EXPECT_EQ(name, std::string(whole.name[k])) << "rank " << k << " of " << count;
      EXPECT_EQ(leaders.score[k], whole.score[k]) << "rank " << k << " of " << count;
    } else {
      rest_whole.emplace_back(whole.name[k]);
      rest_leaders.push_back(name);
    }
    // Every name keeps its score: the name is the record's number.
    const int record = std::stoi(name);
    EXPECT_EQ(leaders.score[k], players.scores[static_cast<std::size_t>(record - 1)]);
  }
  // Order among unsettled ranks is free, so both lists are sorted before comparing.
  std::sort(rest_whole.begin(), rest_whole.end());
  std::sort(rest_leaders.begin(), rest_leaders.end());
  EXPECT_EQ(rest_leaders, rest_whole);
}

TEST(RankLeaders, FirstRanksAsTheWholeRankingGivesThem) {
  std::mt19937 random(16);
  for (int round = 0; round < 3000; ++round) {
    // Counts run from 0 to 39, and places from 0 to 11, so rounds cover no players, fewer players
    // than places, and more.
    const int count = round % 40;
    // Few distinct scores make many ties, which must keep their file order;
    // -0 and 0 are one score.
    const int distinct = 1 + round % 7;
    std::uniform_int_distribution<int> score(-distinct, distinct);
    Loaded players;
    for (int k = 1; k <= count; ++k) {
      players.names.push_back(std::to_string(k) + " player with a long name");
      const int value = score(random);
      // Scores are quarters, so equal values compare exactly; a zero at an even k is stored as -0.
      players.scores.push_back(value == 0 && k % 2 == 0 ? -0.0f : static_cast<float>(value) / 4);
    }
    if (round % 5 == 0) std::sort(players.scores.begin(), players.scores.end());
    if (round % 5 == 1) std::sort(players.scores.rbegin(), players.scores.rend());
    expect_leaders(players, round % 12);
  }
}

// Both 17 and 30 places exceed the 16 that `rank_leaders` keeps, so it ranks everything through
// `rank_standings`; the scores (k * 7) % 11 repeat, making ties.
TEST(RankLeaders, MoreThanSixteenPlacesRankEverything) {
  Loaded players;
  for (int k = 1; k <= 30; ++k) {
    players.names.push_back(std::to_string(k));
    players.scores.push_back(static_cast<float>((k * 7) % 11));
  }
  expect_leaders(players, 17);
  expect_leaders(players, 30);
}

}  // namespace
}  // namespace felt
