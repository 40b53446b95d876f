// The table of changed terminals that both operating-system layers keep:
// the saved state here is a plain number standing for the modes found, and
// each put-back or take-up is logged as (descriptor, saved state).
#include "common/os/changed_terminals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace felt::os {
namespace {

using Calls = std::vector<std::pair<int, int>>;

class ChangedTerminalsTest : public ::testing::Test {
 protected:
  // Changes `fd`, found with `found`, by a change that gives `result`.
  int change(int fd, int found, int result = 0) {
    return table_.change(fd, found, [&] {
      ++changes_;
      return result;
    });
  }
  Calls restore() {
    Calls calls;
    table_.restore([&](int fd, int saved) { calls.emplace_back(fd, saved); });
    return calls;
  }
  Calls restore(int fd) {
    Calls calls;
    table_.restore(fd, [&](int changed, int saved) { calls.emplace_back(changed, saved); });
    return calls;
  }
  Calls put_back_for_stop() const {
    Calls calls;
    table_.put_back_for_stop([&](int fd, int saved) { calls.emplace_back(fd, saved); });
    return calls;
  }
  Calls take_up() const {
    Calls calls;
    table_.take_up([&](int fd, int saved) { calls.emplace_back(fd, saved); });
    return calls;
  }

  ChangedTerminals<int> table_;
  int changes_ = 0;
};

// The keyboard changed, the screen changed, the keyboard changed again (its
// terminal opened as a channel too): it ends as it was first found.
TEST_F(ChangedTerminalsTest, PutsBackNewestFirstAsFirstFound) {
  EXPECT_EQ(change(0, 10), 0);
  EXPECT_EQ(change(1, 11), 0);
  EXPECT_EQ(change(0, 99), 0);
  EXPECT_EQ(changes_, 3);
  ASSERT_NE(table_.saved_of(0), nullptr);
  EXPECT_EQ(*table_.saved_of(0), 10);
  EXPECT_EQ(table_.saved_of(2), nullptr);
  EXPECT_EQ(restore(), (Calls{{1, 11}, {0, 10}}));
  EXPECT_EQ(restore(), Calls{});
  EXPECT_EQ(table_.saved_of(0), nullptr);
}

// A handler that runs while the terminal is being changed already puts it
// back; a refused change leaves nothing of itself behind, and a refused
// second change keeps what the first one saved.
TEST_F(ChangedTerminalsTest, HeldBeforeTheChangeAndDroppedWhenRefused) {
  EXPECT_EQ(change(0, 10), 0);
  Calls seen_by_handler;
  int result = table_.change(1, 11, [&] {
    seen_by_handler = put_back_for_stop();
    return -EIO;
  });
  EXPECT_EQ(result, -EIO);
  EXPECT_EQ(seen_by_handler, (Calls{{1, 11}, {0, 10}}));
  EXPECT_EQ(table_.saved_of(1), nullptr);
  EXPECT_EQ(change(0, 99, -EIO), -EIO);
  EXPECT_EQ(restore(), (Calls{{0, 10}}));
}

// A change beyond the table's capacity is refused before the terminal is
// touched; putting back the newest one makes room again.
TEST_F(ChangedTerminalsTest, FullTableRefusesTheChange) {
  const int capacity = ChangedTerminals<int>::kCapacity;
  for (int fd = 0; fd < capacity; ++fd) ASSERT_EQ(change(fd, 10 + fd), 0);
  EXPECT_EQ(change(capacity, 10 + capacity), -ENOMEM);
  EXPECT_EQ(changes_, capacity);
  EXPECT_EQ(change(0, 99), 0) << "a terminal changed already needs no new entry";
  EXPECT_EQ(restore(capacity - 1), (Calls{{capacity - 1, 10 + capacity - 1}}));
  EXPECT_EQ(change(capacity, 10 + capacity), 0);
  Calls calls = restore();
  ASSERT_EQ(calls.size(), static_cast<std::size_t>(capacity));
  EXPECT_EQ(calls.front(), std::make_pair(capacity, 10 + capacity));
  EXPECT_EQ(calls.back(), std::make_pair(0, 10));
}

// Leaving raw mode on one terminal puts back that one alone, once.
TEST_F(ChangedTerminalsTest, RestoringOneForgetsOnlyIt) {
  change(0, 10);
  change(1, 11);
  change(2, 12);
  EXPECT_EQ(restore(1), (Calls{{1, 11}}));
  EXPECT_EQ(restore(1), Calls{});
  EXPECT_EQ(restore(), (Calls{{2, 12}, {0, 10}}));
}

// A stop puts every terminal back but keeps it changed in the table, so that
// a continue takes the changes up again, oldest first, and the exit after it
// still puts everything back.
TEST_F(ChangedTerminalsTest, StopKeepsTheChangesForTheContinue) {
  change(0, 10);
  change(1, 11);
  EXPECT_EQ(put_back_for_stop(), (Calls{{1, 11}, {0, 10}}));
  EXPECT_EQ(take_up(), (Calls{{0, 10}, {1, 11}}));
  EXPECT_EQ(restore(), (Calls{{1, 11}, {0, 10}}));
  EXPECT_EQ(take_up(), Calls{});
}

}  // namespace
}  // namespace felt::os
