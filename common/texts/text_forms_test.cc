#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/texts/text_store.h"

namespace felt {
namespace {

// Texts short enough to live inside the object and longer ones behave
// alike: every operation across the border, with the store's count.
TEST(TextForms, EveryOperationAcrossTheBorderBetweenShortAndLong) {
  const std::size_t before = text_store_used();
  {
    std::vector<std::size_t> lengths{100};
    for (std::size_t length = 0; length <= 30; ++length) lengths.push_back(length);
    for (std::size_t length : lengths) {
      SCOPED_TRACE(length);
      std::string bytes;
      for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>('a' + i % 26);
      Text text(bytes);
      EXPECT_EQ(text.view(), bytes);
      EXPECT_EQ(Text(length, 'a').view(), std::string(length, 'a'));
      Text copy = text;
      EXPECT_EQ(copy.view(), bytes);
      Text moved = std::move(copy);
      EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): what a move leaves
      EXPECT_EQ(moved.view(), bytes);
      for (std::size_t other : {0u, 5u, 23u, 40u}) {
        Text target(std::string(other, 'b'));
        target = moved;
        EXPECT_EQ(target.view(), bytes);
        Text grown(std::string(other, 'b'));
        grown.append(bytes);
        EXPECT_EQ(grown.view(), std::string(other, 'b') + bytes);
        Text taken(std::string(other, 'b'));
        Text source = moved;
        taken = std::move(source);
        EXPECT_EQ(taken.view(), bytes);
      }
      for (std::size_t other : {0u, 1u, 23u}) {
        const std::string second(other, 'c');
        EXPECT_EQ(Text(bytes, second).view(), bytes + second);
        EXPECT_EQ(Text(second, bytes).view(), second + bytes);
      }
      *moved.begin() = 'z';  // bytes change in place, short or long
      if (length > 0) {
        EXPECT_EQ(moved[0], 'z');
      }
    }
    EXPECT_EQ(text_store_used(), before);

    // Byte by byte past the border, and a text that appends itself: its
    // bytes are read before the block they stand in is replaced.
    Text built;
    std::string expected;
    for (int i = 0; i < 60; ++i) {
      built.push_back(static_cast<char>('0' + i % 10));
      expected += static_cast<char>('0' + i % 10);
      ASSERT_EQ(built.view(), expected);
    }
    built.append(built.view());
    EXPECT_EQ(built.view(), expected + expected);
    Text small("abcdefghijk");
    small.append(small.view());
    small.append(small.view());
    EXPECT_EQ(small.view(), "abcdefghijkabcdefghijkabcdefghijkabcdefghijk");
    EXPECT_EQ(text_store_used() - before, 120u + 44u);
  }
  EXPECT_EQ(text_store_used(), before);
}

// Reserved room is no text: only the bytes held count.
TEST(TextForms, ReservedRoomIsNotCounted) {
  const std::size_t before = text_store_used();
  Text text("ab");
  text.reserve(1000);
  EXPECT_EQ(text.view(), "ab");
  EXPECT_EQ(text_store_used() - before, 2u);
  std::vector<Text> texts(3, text);
  EXPECT_EQ(text_store_used() - before, 8u);
}

}  // namespace
}  // namespace felt
