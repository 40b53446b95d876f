// A file path that names a terminal (a serial line, /dev/tty): the channel
// switches it to raw output, so that a line feed is not turned into a
// carriage return and a line feed, and puts its modes back at the close and
// at every exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/files/channels.h"
#include "common/os/os.h"
#include "tests/pty_terminal.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

// A pseudo-terminal whose far end stands for the device a bulletin goes to;
// its modes are a fresh terminal's, so line feeds become CR LF.
class Pseudoterminal {
 public:
  Pseudoterminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    path_ = ::ptsname(master_);
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~Pseudoterminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool ready() const { return slave_ >= 0; }
  const std::string& path() const { return path_; }
  termios modes() const {
    termios modes{};
    ::tcgetattr(slave_, &modes);
    return modes;
  }
  // Everything that arrived at the far end so far.
  std::string arrived() {
    std::string bytes;
    pollfd watched{master_, POLLIN, 0};
    char buffer[4096];
    while (::poll(&watched, 1, 100) > 0) {
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

TEST(TerminalDevice, PlayerFileOnATerminalArrivesByteForByte) {
  Pseudoterminal terminal;
  ASSERT_TRUE(terminal.ready());
  termios before = terminal.modes();
  ASSERT_NE(before.c_oflag & OPOST, 0u);
  TempDir dir;
  std::filesystem::create_symlink(terminal.path(), dir.file("PLAYERIN.DAT"));
  RunResult run = run_program_in(dir.path(), FELTWIPE_PATH, {});
  EXPECT_EQ(run.status, 0) << run.output;
  std::string bytes = terminal.arrived();
  EXPECT_TRUE(is_fresh_player_file(bytes)) << bytes;
  EXPECT_TRUE(same_modes(terminal.modes(), before));
  EXPECT_EQ(terminal.modes().c_oflag, before.c_oflag);
}

TEST(TerminalDevice, ModesComeBackAtTheCloseAndAtTheEnd) {
  Pseudoterminal terminal;
  ASSERT_TRUE(terminal.ready());
  termios before = terminal.modes();
  reset_channels();
  open_channel(terminal.path(), 2, -1, ChannelMode::kOutput);
  EXPECT_EQ(terminal.modes().c_oflag & OPOST, 0u) << "raw while the channel is open";
  Channel* channel = find_channel(2);
  ASSERT_NE(channel, nullptr);
  for (char c : std::string("a\r\nb\n")) channel_put_byte(*channel, static_cast<std::uint8_t>(c));
  close_channels({2});
  EXPECT_EQ(terminal.modes().c_oflag, before.c_oflag);
  EXPECT_EQ(terminal.arrived(), "a\r\nb\n");

  // Left open, as when a failure or a signal ends the program: the ending
  // restores every terminal it changed.
  open_channel(terminal.path(), 3, -1, ChannelMode::kOutput);
  EXPECT_EQ(terminal.modes().c_oflag & OPOST, 0u);
  os::current_system().restore_terminal();
  EXPECT_EQ(terminal.modes().c_oflag, before.c_oflag);
  reset_channels();
  EXPECT_EQ(terminal.modes().c_oflag, before.c_oflag);
}

// A terminal opened for input keeps its modes: its echo must still end
// each line where the sysop expects it.
TEST(TerminalDevice, InputChannelLeavesTheModesAlone) {
  Pseudoterminal terminal;
  ASSERT_TRUE(terminal.ready());
  termios before = terminal.modes();
  reset_channels();
  open_channel(terminal.path(), 2, -1, ChannelMode::kInput);
  EXPECT_EQ(terminal.modes().c_oflag, before.c_oflag);
  reset_channels();
}

}  // namespace
}  // namespace felt::testing
