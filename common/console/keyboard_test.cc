#include "common/console/keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

#include "tests/test_util.h"

namespace felt {
namespace {

using testing::CapturedStdout;
using testing::FaultySystem;
using testing::ScopedSystem;

// A terminal on both sides whose keyboard gives the scripted bytes, one
// chunk a read, and then its end. An empty chunk is a pause: nothing comes
// for as long as the program waits.
class ScriptedTerminal : public FaultySystem {
 public:
  explicit ScriptedTerminal(std::deque<std::string> chunks) : chunks_(std::move(chunks)) {
    pretend_terminals(true, true);
  }
  long read(int fd, void* buffer, std::size_t count) override {
    if (fd != os::kStdin) return FaultySystem::read(fd, buffer, count);
    if (chunks_.empty()) return 0;
    std::string chunk = chunks_.front();
    chunks_.pop_front();
    std::size_t n = std::min(count, chunk.size());
    std::memcpy(buffer, chunk.data(), n);
    return static_cast<long>(n);
  }
  bool wait_for_input(int fd, int milliseconds) override {
    if (fd != os::kStdin) return false;
    if (chunks_.empty() || !chunks_.front().empty()) return true;
    chunks_.pop_front();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return false;
  }

 private:
  std::deque<std::string> chunks_;
};

std::vector<Key> keys_of(std::deque<std::string> chunks, std::string* shown = nullptr) {
  ScriptedTerminal terminal(std::move(chunks));
  std::vector<Key> keys;
  {
    ScopedSystem scoped(terminal);
    CapturedStdout captured;
    keyboard_reset();
    keyboard_start();
    for (;;) {
      std::optional<Key> key = next_key(0);
      if (!key) continue;
      if (key->code == KeyCode::kInputEnded) break;
      keys.push_back(*key);
    }
    keyboard_reset();
    std::string out = captured.take();
    if (shown != nullptr) *shown = out;
  }
  return keys;
}

TEST(Keyboard, CursorAnswerIsNoKey) {
  const Key a{KeyCode::kCharacter, 'a'};
  const Key b{KeyCode::kCharacter, 'b'};
  struct Case {
    std::string name;
    std::deque<std::string> chunks;
  };
  const Case cases[] = {
      {"answered at once, keys around it", {"a\x1b[3;8Rb"}},
      {"answered in pieces", {"a\x1b[3", ";8R", "b"}},
      // Past the wait for the answer: the piece that comes first looks like
      // the start of a key, and the rest then makes it the answer.
      {"answered late", {"", "a", "\x1b[3;", "8R", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string shown;
    EXPECT_EQ(keys_of(c.chunks, &shown), (std::vector<Key>{a, b}));
    EXPECT_EQ(shown, "\x1b[6n");
  }
}

TEST(Keyboard, KeysThatLookLikeAnAnswerAfterItAreKeys) {
  // Shift+F3 from some terminals, once the answer is in.
  std::vector<Key> keys = keys_of({"\x1b[1;1R", "\x1b[1;2R"});
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].code, KeyCode::kRefused);
}

}  // namespace
}  // namespace felt
