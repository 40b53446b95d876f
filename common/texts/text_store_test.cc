#include "common/texts/text_store.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/failures/failures.h"
#include "tests/test_util.h"

namespace felt {
namespace {

using testing::failure_of;

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(TextStore, CountsTheBytesEveryTextHolds) {
  const std::size_t before = text_store_used();
  {
    Text one(1, 'x');
    Text name = make_text("The House");
    EXPECT_EQ(text_store_used() - before, 10u);
    Text copy = name;
    EXPECT_EQ(text_store_used() - before, 19u);
    Text moved = std::move(copy);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): what a move leaves
    EXPECT_EQ(text_store_used() - before, 19u);
    moved = one;  // 9 bytes given back, 1 taken
    EXPECT_EQ(text_store_used() - before, 11u);
    name.append(" wins");
    name.push_back('!');
    EXPECT_EQ(name, make_text("The House wins!"));
    EXPECT_EQ(text_store_used() - before, 17u);
    name = std::move(moved);
    EXPECT_EQ(text_store_used() - before, 2u);
  }
  EXPECT_EQ(text_store_used(), before);
}

// A text grows by doubling the memory behind it; only its length counts,
// so one text can hold nearly the whole store.
TEST(TextStore, OneTextGrowsToTheWholeStore) {
  const std::size_t room = kTextStoreBytes - text_store_used();
  Text big;
  const std::string chunk(kMiB, 'x');
  while (big.size() + chunk.size() <= room) big.append(chunk);
  big.append(std::string(room - big.size(), 'y'));
  EXPECT_EQ(text_store_used(), kTextStoreBytes);
  EXPECT_EQ(failure_of([&] { big.push_back('z'); }), kOutOfStringSpace);
  EXPECT_EQ(big.size(), room) << "a refused byte must leave the text as it was";
  EXPECT_EQ(failure_of([] { Text(1, 'z'); }), kOutOfStringSpace);
  EXPECT_EQ(failure_of([&] { return Text(big).size(); }), kOutOfStringSpace);
  EXPECT_EQ(text_store_used(), kTextStoreBytes);
}

// Many texts of the longest length fill the store to its last byte.
TEST(TextStore, LongestTextsFillTheStoreExactly) {
  const std::size_t room = kTextStoreBytes - text_store_used();
  std::vector<Text> texts;
  const std::string longest(kLongestText, 'n');
  for (std::size_t held = 0; held + kLongestText <= room; held += kLongestText) {
    texts.push_back(make_text(longest));
  }
  texts.emplace_back(room % kLongestText, 'r');
  EXPECT_EQ(text_store_used(), kTextStoreBytes);
  EXPECT_EQ(failure_of([] { make_text("x"); }), kOutOfStringSpace);
  texts.pop_back();
  EXPECT_EQ(failure_of([] { make_text("x"); }), 0);
}

}  // namespace
}  // namespace felt
