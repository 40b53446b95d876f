#include "common/files/channels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "common/failures/failures.h"
#include "tests/test_util.h"

namespace felt {
namespace {

using testing::failure_of;

using testing::FaultySystem;
using testing::file_exists;
using testing::read_file;
using testing::ScopedSystem;
using testing::write_file;

constexpr ChannelMode kIn = ChannelMode::kInput;
constexpr ChannelMode kOut = ChannelMode::kOutput;

void put_bytes(int number, const std::string& bytes) {
  Channel* channel = find_channel(number);
  ASSERT_NE(channel, nullptr) << "channel " << number;
  for (char c : bytes) channel_put_byte(*channel, static_cast<std::uint8_t>(c));
}

std::string take_all(int number) {
  std::string bytes;
  Channel* channel = find_channel(number);
  for (int byte; (byte = channel_take_byte(*channel)) >= 0;)
    bytes.push_back(static_cast<char>(byte));
  return bytes;
}

std::string pattern(std::size_t size, char first = 'a') {
  std::string bytes(size, ' ');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i % 26);
  return bytes;
}

// Every test runs in a fresh directory with no channel open.
class Channels : public ::testing::Test {
 protected:
  Channels() : cwd_(dir_.path()) { reset_channels(); }
  ~Channels() override { reset_channels(); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  std::vector<std::string> directory_names() const { return testing::directory_names(dir_.path()); }

  testing::TempDir dir_;
  testing::ScopedWorkingDirectory cwd_;
};

TEST_F(Channels, OpenArgumentsAreChecked) {
  write_file(file("IN.DAT"), "x");
  struct Case {
    std::string_view path;
    int number;
    int record_length;
    ChannelMode mode;
    int failure;
  } cases[] = {
      {"", 2, -1, kIn, kBadFileNameOrNumber},
      {"", 2, -1, kOut, kBadFileNameOrNumber},
      {"in.dat", 0, -1, kIn, kBadFileNameOrNumber},
      {"in.dat", 256, -1, kIn, kBadFileNameOrNumber},
      {"in.dat", -2, -1, kIn, kBadFileNameOrNumber},
      {"in.dat", -1, -1, kIn, kBadFileNameOrNumber},
      {"in.dat", 1, -1, kIn, 0},
      {"in.dat", 255, -1, kIn, 0},
      {"in.dat", 2, 0, kIn, kIllegalFunctionCall},
      {"in.dat", 2, -5, kIn, kIllegalFunctionCall},
      {"in.dat", 2, 128, kIn, 0},
      {"a+b", 0, -1, kIn, kBadFileName},  // the path is looked at before the number
      {"*.dat", 2, -1, kIn, kBadFileName},
      {"out?.dat", 2, -1, kOut, kBadFileName},
      {"x.y.z", 2, -1, kOut, kBadFileName},
      {"d:in.dat", 2, -1, kIn, kDeviceUnavailable},
      {"missing.dat", 2, -1, kIn, kFileNotFound},
      {"nodir\\x.dat", 2, -1, kIn, kPathNotFound},
      {"nodir\\x.dat", 2, -1, kOut, kPathNotFound},
      {"in.dat\\x.dat", 2, -1, kOut, kPathNotFound},
  };
  for (const Case& c : cases) {
    reset_channels();
    int failure = failure_of([&] { open_channel(c.path, c.number, c.record_length, c.mode); });
    EXPECT_EQ(failure, c.failure) << "path \"" << c.path << "\" channel " << c.number
                                  << " record length " << c.record_length;
    if (failure == 0) {
      EXPECT_NE(find_channel(c.number), nullptr) << c.path;
    }
  }
  EXPECT_EQ(directory_names(), std::vector<std::string>{"IN.DAT"});
}

TEST_F(Channels, DevicePrefixes) {
  struct Case {
    std::string_view path;
    ChannelMode mode;
    int failure;
  } cases[] = {
      {"SCRN:", kOut, 0},
      {"scrn:", kOut, 0},
      {"cons:", kOut, 0},
      {"Kybd:", kIn, 0},
      {"SCRN:anything", kOut, 0},
      {"SCRN:", kIn, kBadFileMode},
      {"KYBD:", kOut, kBadFileMode},
      {"COM1:", kOut, kDeviceUnavailable},
      {"com2:", kIn, kDeviceUnavailable},
      {"LPT1:", kOut, kDeviceUnavailable},
      {"lpt2:", kOut, kDeviceUnavailable},
      {"LPT3:", kOut, kDeviceUnavailable},
      {"PIPE:", kOut, kDeviceUnavailable},
      {"COM3:", kOut, kBadFileName},  // not a device name: the colon is forbidden
      {"SCRN", kOut, 0},              // no colon: a file named SCRN
  };
  for (const Case& c : cases) {
    reset_channels();
    EXPECT_EQ(failure_of([&] { open_channel(c.path, 3, -1, c.mode); }), c.failure)
        << "path " << c.path;
  }
  reset_channels();
  open_channel("scrn:", 3, -1, kOut);
  EXPECT_EQ(find_channel(3)->full_path, "SCRN:");
  EXPECT_TRUE(find_channel(3)->device);
  EXPECT_EQ(find_channel(3)->capacity, 1u);
  EXPECT_EQ(failure_of([] { open_channel("SCRN:", 4, -1, kOut); }), kFileAlreadyOpen);
}

TEST_F(Channels, ScreenChannelWritesEachByteToStandardOutput) {
  FaultySystem system;
  ScopedSystem scoped(system);
  testing::CapturedStdout captured;
  open_channel("CONS:", 2, -1, kOut);
  put_bytes(2, "ab");
  put_bytes(2, "c");
  close_channels({2});
  EXPECT_EQ(captured.take(), "abc");
}

TEST_F(Channels, KeyboardChannelReadsStandardInput) {
  testing::ScopedStdin input("typed\r\n");
  open_channel("KYBD:", 2, -1, kIn);
  EXPECT_EQ(take_all(2), "typed\r\n");
  close_channels({2});
}

// Where in the file the next byte stands, across the end of a read block
// and up to the end of data, which a byte 26 brings; a refused read leaves
// it where it was.
TEST_F(Channels, OffsetOfTheNextByteCountsEveryBlock) {
  const std::string bytes = pattern(2 * kInputBlockBytes + 10) + "\x1a" + "after";
  write_file(file("IN.DAT"), bytes);
  open_channel("in.dat", 2, -1, kIn);
  Channel& channel = *find_channel(2);
  EXPECT_EQ(channel_offset(channel), 0u);
  std::uint64_t taken = 0;
  while (channel_take_byte(channel) != kEndOfData) {
    ++taken;
    ASSERT_EQ(channel_offset(channel), taken);
  }
  EXPECT_EQ(taken, 2 * kInputBlockBytes + 10);
  EXPECT_EQ(channel_offset(channel), taken);
  channel_push_back(channel);  // after end of data: nothing to give back
  EXPECT_EQ(channel_offset(channel), taken);
  close_channels({2});

  FaultySystem system;
  ScopedSystem scoped(system);
  open_channel("in.dat", 2, -1, kIn);
  Channel& again = *find_channel(2);
  system.fail_nth_of("read", 2, EIO);
  for (std::size_t i = 0; i < kInputBlockBytes; ++i) channel_take_byte(again);
  EXPECT_EQ(failure_of([&] { channel_take_byte(again); }), kDeviceIoError);
  EXPECT_EQ(channel_offset(again), kInputBlockBytes);
}

TEST_F(Channels, FileAlreadyOpen) {
  write_file(file("A.DAT"), "a");
  open_channel("a.dat", 2, -1, kIn);
  EXPECT_EQ(failure_of([] { open_channel("b.dat", 2, -1, kOut); }), kFileAlreadyOpen);
  // Reading one file on two channels is fine; writing it while open is not.
  EXPECT_EQ(failure_of([] { open_channel("A.DAT", 3, -1, kIn); }), 0);
  EXPECT_EQ(failure_of([] { open_channel("a.dat", 4, -1, kOut); }), kFileAlreadyOpen);
  open_channel("b.dat", 5, -1, kOut);
  // The same full path, however it is spelt. The comparison comes before
  // the file is looked for, so the absolute spelling needs no lookup.
  std::string absolute = dir_.path() + "/B.DAT";
  for (std::string spelling :
       {"B.DAT", ".\\b.dat", "sub\\..\\b.dat", "c:b.dat", absolute.c_str()}) {
    EXPECT_EQ(failure_of([&] { open_channel(spelling, 6, -1, kOut); }), kFileAlreadyOpen)
        << spelling;
  }
  EXPECT_EQ(failure_of([] { open_channel("sub\\..\\b.dat", 6, -1, kIn); }), 0);
}

TEST_F(Channels, FindsTheFileWhateverItsCapitalsAndCreatesInCapitals) {
  write_file(file("PlayerIn.Dat"), "1\r\n");
  open_channel("playerin.dat", 2, -1, kIn);
  EXPECT_EQ(take_all(2), "1\r\n");
  close_channels({2});

  open_channel("bull.ans", 3, -1, kOut);
  close_channels({3});
  EXPECT_EQ(directory_names(), (std::vector<std::string>{"BULL.ANS", "PlayerIn.Dat"}));
  EXPECT_EQ(read_file(file("BULL.ANS")), "");  // created even with nothing written

  // Written back through its own name, not a second file beside it.
  open_channel("PLAYERIN.DAT", 2, -1, kOut);
  put_bytes(2, "2\r\n");
  close_channels({2});
  EXPECT_EQ(directory_names(), (std::vector<std::string>{"BULL.ANS", "PlayerIn.Dat"}));
  EXPECT_EQ(read_file(file("PlayerIn.Dat")), "2\r\n");
}

TEST_F(Channels, DirectoryIsNoFile) {
  std::filesystem::create_directory(file("sub"));
  EXPECT_EQ(failure_of([] { open_channel("sub", 2, -1, kIn); }), kPathFileAccessError);
  EXPECT_EQ(failure_of([] { open_channel("SUB", 2, -1, kOut); }), kPathFileAccessError);
  EXPECT_EQ(failure_of([] { open_channel("sub\\", 2, -1, kOut); }), kPathFileAccessError);
  EXPECT_EQ(find_channel(2), nullptr);
}

TEST_F(Channels, ReplacedFileStaysOldUntilTheClose) {
  const std::string old_bytes = pattern(1000, 'A');
  struct Case {
    std::size_t written;
    std::vector<std::size_t> write_sizes;
  } cases[] = {{0, {}}, {600, {512, 88}}, {512, {512}}, {1030, {512, 512, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.written) + " bytes written");
    reset_channels();
    write_file(file("BULL.ASC"), old_bytes);
    FaultySystem system;
    ScopedSystem scoped(system);
    open_channel("bull.asc", 3, -1, kOut);
    std::string bytes = pattern(c.written);
    put_bytes(3, bytes);
    EXPECT_EQ(read_file(file("BULL.ASC")), old_bytes) << "changed before the close";
    close_channels({3});
    EXPECT_EQ(read_file(file("BULL.ASC")), bytes);
    EXPECT_EQ(system.write_sizes, c.write_sizes);
    EXPECT_EQ(std::count(system.log.begin(), system.log.end(), "truncate"), 0);
    EXPECT_EQ(directory_names(), std::vector<std::string>{"BULL.ASC"}) << "a new file was left";
  }
}

// Another name of the file must see the new bytes too: such a file is
// written in place, emptied at its first write-out as the old platform did.
TEST_F(Channels, FileWithTwoNamesIsWrittenInPlace) {
  const std::string old_bytes = pattern(1000, 'A');
  struct Case {
    std::size_t written;
    std::vector<std::size_t> write_sizes;
  } cases[] = {{0, {}}, {600, {512, 88}}, {512, {512}}, {1030, {512, 512, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.written) + " bytes written");
    reset_channels();
    std::filesystem::remove(file("OTHER.ASC"));
    write_file(file("BULL.ASC"), old_bytes);
    std::filesystem::create_hard_link(file("BULL.ASC"), file("OTHER.ASC"));
    FaultySystem system;
    ScopedSystem scoped(system);
    open_channel("bull.asc", 3, -1, kOut);
    EXPECT_EQ(read_file(file("BULL.ASC")), old_bytes) << "emptied at the open";
    std::string bytes = pattern(c.written);
    put_bytes(3, bytes.substr(0, std::min<std::size_t>(512, c.written)));
    EXPECT_EQ(read_file(file("BULL.ASC")), old_bytes) << "emptied before the 513th byte";
    put_bytes(3, bytes.substr(std::min<std::size_t>(512, c.written)));
    if (c.written > 512) {
      EXPECT_EQ(read_file(file("BULL.ASC")), pattern((c.written - 1) / 512 * 512));
    }
    close_channels({3});
    EXPECT_EQ(read_file(file("BULL.ASC")), bytes);
    EXPECT_EQ(read_file(file("OTHER.ASC")), bytes);
    EXPECT_EQ(system.write_sizes, c.write_sizes);
    EXPECT_EQ(std::count(system.log.begin(), system.log.end(), "truncate"), 1);
    EXPECT_EQ(std::count(system.log.begin(), system.log.end(), "create_new"), 0);
  }
}

TEST_F(Channels, NothingIsAppendedAtTheClose) {
  open_channel("x.dat", 2, -1, kOut);
  put_bytes(2, "last line, unfinished");
  close_channels({2});
  EXPECT_EQ(read_file(file("X.DAT")), "last line, unfinished");
}

TEST_F(Channels, CloseChannelsPassesOverWhatIsNotOpen) {
  open_channel("a.dat", 2, -1, kOut);
  open_channel("b.dat", 3, -1, kOut);
  put_bytes(2, "a");
  put_bytes(3, "b");
  EXPECT_EQ(failure_of([] { close_channels({5, 0, -1, 256, 1000}); }), 0);
  EXPECT_NE(find_channel(2), nullptr);
  close_channels({3, 3});
  EXPECT_EQ(find_channel(3), nullptr);
  EXPECT_EQ(read_file(file("B.DAT")), "b");
  open_channel("c.dat", 3, -1, kOut);  // the number is free again
  close_channels();
  EXPECT_EQ(find_channel(2), nullptr);
  EXPECT_EQ(find_channel(3), nullptr);
  EXPECT_EQ(read_file(file("A.DAT")), "a");
}

TEST_F(Channels, CharacterDeviceHasOneByteBufferAndNoTruncation) {
  FaultySystem system;
  ScopedSystem scoped(system);
  open_channel("/dev/null", 2, -1, kOut);
  Channel* channel = find_channel(2);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->full_path, "C:\\DEV\\NULL");
  EXPECT_TRUE(channel->device);
  EXPECT_FALSE(channel->truncate_pending);
  EXPECT_EQ(channel->capacity, 1u);
  put_bytes(2, "abc");
  EXPECT_EQ(system.write_sizes, (std::vector<std::size_t>{1, 1}));  // the third waits
  close_channels({2});
  EXPECT_EQ(system.write_sizes, (std::vector<std::size_t>{1, 1, 1}));
  EXPECT_EQ(std::count(system.log.begin(), system.log.end(), "truncate"), 0);
}

// Each row: the errno, and the failure for open for input, open of an
// existing file for output, creating a missing one, and write-out, truncate
// or close on a disk file. 0: the errno does not arise there (the table
// leaves the cell empty) and the test skips it.
struct ErrnoRow {
  int error;
  int open_input;
  int open_output;
  int create;
  int write_out;
};

const ErrnoRow kErrnoTable[] = {
    {ENOTDIR, kPathNotFound, kPathNotFound, kPathNotFound, kPathFileAccessError},
    {ENOENT, kFileNotFound, 0, kPathNotFound, kPathFileAccessError},
    {EACCES, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
     kPathFileAccessError},
    {EPERM, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError},
    {EISDIR, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
     kPathFileAccessError},
    {EROFS, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied},
    {ETXTBSY, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied},
    {EBUSY, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied},
    {EMFILE, kFileNotFound, kTooManyFiles, kTooManyFiles, kPathFileAccessError},
    {ENFILE, kFileNotFound, kTooManyFiles, kTooManyFiles, kPathFileAccessError},
    {ENOSPC, kFileNotFound, kTooManyFiles, kTooManyFiles, kDiskFull},
    {EDQUOT, kFileNotFound, kTooManyFiles, kTooManyFiles, kDiskFull},
    {EFBIG, kFileNotFound, kTooManyFiles, kTooManyFiles, kDiskFull},
    {EIO, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError},
    {ENXIO, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, kDeviceIoError},
    {ENODEV, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, kDeviceIoError},
    {os::kErrorNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady},
    {EINVAL, kFileNotFound, kTooManyFiles, kTooManyFiles, kPathFileAccessError},
    {ELOOP, kFileNotFound, kTooManyFiles, kTooManyFiles, kPathFileAccessError},
};

TEST_F(Channels, RefusedOpenMapsErrnoToFailure) {
  write_file(file("OLD.DAT"), "old");
  for (const ErrnoRow& row : kErrnoTable) {
    struct Attempt {
      const char* what;
      const char* call;
      std::string_view path;
      ChannelMode mode;
      int expected;
    } attempts[] = {
        {"open for input", "open", "old.dat", kIn, row.open_input},
        {"open for output", "open", "old.dat", kOut, row.open_output},
        {"create", "create", "new.dat", kOut, row.create},
    };
    for (const Attempt& a : attempts) {
      if (a.expected == 0) continue;
      reset_channels();
      FaultySystem system;
      ScopedSystem scoped(system);
      system.fail_every(a.call, row.error);
      int failure = failure_of([&] { open_channel(a.path, 2, -1, a.mode); });
      EXPECT_EQ(failure, a.expected)
          << a.what << " refused with " << strerrorname_np(row.error) << ": expected "
          << failure_text(a.expected) << ", got " << failure_text(failure);
      EXPECT_EQ(find_channel(2), nullptr);
    }
  }
  EXPECT_EQ(read_file(file("OLD.DAT")), "old");
  EXPECT_FALSE(file_exists(file("NEW.DAT")));
}

// Two runs at once, both finding no bulletin: the one whose creation comes
// second opens the file the other made, and writes it as found.
TEST_F(Channels, FileMadeSinceTheLookupIsOpenedAsFound) {
  class CreatedMeanwhile : public FaultySystem {
   public:
    int create_file(const std::string& path) override {
      write_file(path, "the other run's");
      return FaultySystem::create_file(path);
    }
  } system;
  ScopedSystem scoped(system);
  open_channel("new.dat", 2, -1, kOut);
  put_bytes(2, "this run's");
  close_channels({2});
  EXPECT_EQ(read_file(file("NEW.DAT")), "this run's");
  EXPECT_EQ(directory_names(), std::vector<std::string>{"NEW.DAT"});
}

TEST_F(Channels, MissingDirectoryComponentIsPathNotFound) {
  for (ChannelMode mode : {kIn, kOut}) {
    reset_channels();
    FaultySystem system;
    ScopedSystem scoped(system);
    system.fail_every("list_directory", ENOENT);
    EXPECT_EQ(failure_of([&] { open_channel("x.dat", 2, -1, mode); }), kPathNotFound);
    system.fail_every("list_directory", EIO);
    EXPECT_EQ(failure_of([&] { open_channel("x.dat", 2, -1, mode); }), kDeviceIoError);
  }
}

TEST_F(Channels, RefusedWriteOutOrCloseMapsErrnoToFailure) {
  for (const ErrnoRow& row : kErrnoTable) {
    // Up to the rename the old file stays; a file with two names is
    // written in place, and only it is truncated.
    struct Attempt {
      const char* call;
      bool two_names;
      const char* after;  // the file after the failure
    } attempts[] = {
        {"write", false, "old"},
        {"flush", false, "old"},
        {"close", false, "old"},
        {"replace", false, "old"},
        {"flush_directory", false, "new"},
        {"truncate", true, "old"},
        {"write", true, ""},
        {"close", true, "new"},
    };
    for (const Attempt& a : attempts) {
      // A refused rename copies the new bytes in: no failure (below).
      if (std::string_view(a.call) == "replace" &&
          (row.error == EACCES || row.error == EPERM || row.error == EBUSY)) {
        continue;
      }
      const char* name = strerrorname_np(row.error);
      SCOPED_TRACE(std::string(a.call) + (a.two_names ? " of a file with two names" : "") +
                   " refused with " + (name != nullptr ? name : "not ready"));
      reset_channels();
      std::filesystem::remove(file("OTHER.DAT"));
      write_file(file("OUT.DAT"), "old");
      if (a.two_names) std::filesystem::create_hard_link(file("OUT.DAT"), file("OTHER.DAT"));
      FaultySystem system;
      ScopedSystem scoped(system);
      open_channel("out.dat", 2, -1, kOut);
      put_bytes(2, "new");
      system.fail_every(a.call, row.error);
      int failure = failure_of([] { close_channels({2}); });
      EXPECT_EQ(failure, row.write_out)
          << "expected " << failure_text(row.write_out) << ", got " << failure_text(failure);
      EXPECT_EQ(find_channel(2), nullptr) << "the channel is released all the same";
      EXPECT_EQ(read_file(file("OUT.DAT")), a.after);
      for (const std::string& name : directory_names()) {
        EXPECT_TRUE(name == "OUT.DAT" || name == "OTHER.DAT") << name << " was left";
      }
    }
  }
}

// A system that refuses the rename (a file mounted on its own, a sticky
// directory, another file system, a file held open on Windows): the new
// bytes are copied into the old file, and the new file is removed.
TEST_F(Channels, RefusedRenameCopiesTheNewBytesIn) {
  for (int error : {EACCES, EPERM, EBUSY, EXDEV}) {
    SCOPED_TRACE(strerrorname_np(error));
    reset_channels();
    write_file(file("OUT.DAT"), pattern(3000, 'A'));
    FaultySystem system;
    ScopedSystem scoped(system);
    system.fail_every("replace", error);
    open_channel("out.dat", 2, -1, kOut);
    put_bytes(2, pattern(1500));
    EXPECT_EQ(failure_of([] { close_channels({2}); }), 0);
    EXPECT_EQ(read_file(file("OUT.DAT")), pattern(1500));
    EXPECT_EQ(directory_names(), std::vector<std::string>{"OUT.DAT"});
    EXPECT_EQ(std::count(system.log.begin(), system.log.end(), "truncate"), 1);
  }
}

TEST_F(Channels, RefusedWriteOnADeviceIsDeviceIoError) {
  for (int error : {EINVAL, ENOENT, EIO, ENXIO, ENODEV}) {
    for (const char* call : {"write", "close"}) {
      reset_channels();
      FaultySystem system;
      ScopedSystem scoped(system);
      open_channel("/dev/null", 2, -1, kOut);
      system.fail_every(call, error);
      int failure = failure_of([] {
        put_bytes(2, "ab");  // the second byte writes out the first
        close_channels({2});
      });
      EXPECT_EQ(failure, kDeviceIoError) << call << " refused with " << strerrorname_np(error);
    }
  }
}

TEST_F(Channels, ShortWriteIsDiskFullAndTheOldFileStays) {
  write_file(file("OUT.DAT"), "old");
  FaultySystem system;
  ScopedSystem scoped(system);
  open_channel("out.dat", 2, -1, kOut);
  const std::string bytes = pattern(600);
  system.fail_call(system.calls() + 1, 0, /*short_write=*/true);
  int failure = failure_of([&] { put_bytes(2, bytes); });
  EXPECT_EQ(failure, kDiskFull);
  // Never written to again: more bytes and the close add nothing.
  EXPECT_EQ(failure_of([&] { put_bytes(2, "more"); }), 0);
  EXPECT_EQ(failure_of([] { close_channels({2}); }), 0);
  EXPECT_EQ(read_file(file("OUT.DAT")), "old");
  EXPECT_EQ(system.write_sizes, std::vector<std::size_t>{256});
  EXPECT_EQ(directory_names(), std::vector<std::string>{"OUT.DAT"});
}

// Bytes put as a run go out as they would one at a time: the same file,
// the same column after each run (a carriage return sets it to 0, a
// printable byte adds one and wraps after 255, other control bytes leave
// it), and a write-out at the same byte, refused alike.
TEST_F(Channels, BytesPutAsARunAreThoseOfEachByteInTurn) {
  std::string bytes =
      pattern(300) + "\r\n" + pattern(40) + '\t' + '\x1b' + "\xcd\xba" + pattern(700);
  const std::size_t runs[] = {1, 255, 256, 257, 3, 0, 230, 44};  // 1,046 bytes in all
  open_channel("each.dat", 2, -1, kOut);
  open_channel("runs.dat", 3, -1, kOut);
  std::size_t at = 0;
  for (std::size_t size : runs) {
    const std::string run = bytes.substr(at, size);
    put_bytes(2, run);
    channel_put_bytes(*find_channel(3), run);
    EXPECT_EQ(find_channel(3)->column, find_channel(2)->column) << "after byte " << at + size;
    at += size;
  }
  close_channels();
  EXPECT_EQ(read_file(file("RUNS.DAT")), read_file(file("EACH.DAT")));
  EXPECT_EQ(read_file(file("RUNS.DAT")), bytes);

  FaultySystem system;
  ScopedSystem scoped(system);
  open_channel("full.dat", 2, -1, kOut);
  system.fail_call(system.calls() + 1, 0, /*short_write=*/true);
  EXPECT_EQ(failure_of([&] { channel_put_bytes(*find_channel(2), bytes); }), kDiskFull);
  EXPECT_EQ(failure_of([&] { channel_put_bytes(*find_channel(2), bytes); }), 0);
  EXPECT_EQ(system.write_sizes, std::vector<std::size_t>{256});
}

TEST_F(Channels, ShortWriteAtTheCloseIsDiskFull) {
  FaultySystem system;
  ScopedSystem scoped(system);
  open_channel("out.dat", 2, -1, kOut);
  put_bytes(2, "0123456789");
  system.fail_call(system.calls() + 1, 0, /*short_write=*/true);
  EXPECT_EQ(failure_of([] { close_channels(); }), kDiskFull);
  EXPECT_EQ(find_channel(2), nullptr);
  // It did not exist: the open made it, empty, and so it stays.
  EXPECT_EQ(read_file(file("OUT.DAT")), "");
  EXPECT_EQ(directory_names(), std::vector<std::string>{"OUT.DAT"});
}

}  // namespace
}  // namespace felt
