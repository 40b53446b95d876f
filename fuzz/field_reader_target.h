// Fuzz target: the field reader over arbitrary bytes. The first input byte
// chooses the kind of each field (bit i set: the i-th field of every eight
// is a number field), the second how many fields a read statement takes (1
// to 4); the rest is the file. The file is read through a channel, as the
// programs read theirs, until a read fails. It is read a second time as if
// it were a device, one byte per read, where no field can be taken whole
// from the buffer: both readings must give the same fields and the same
// failure.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/os/os.h"
#include "common/statements/field_reader.h"
#include "common/texts/text_store.h"
#include "fuzz/fuzz_support.h"

namespace felt::fuzz {

constexpr int kFieldChannel = 2;

inline void check_text_field(const Text& value, std::size_t file_size) {
  check(value.size() <= file_size, "a text field is longer than the file");
  check(value.find('\0') == std::string_view::npos, "a NUL entered a text field");
  check(value.find('\x1a') == std::string_view::npos, "a byte 26 entered a text field");
}

// Every regular file seen as a character device, which a channel reads one
// byte at a time.
class OneByteReads : public os::System {
 public:
  int kind_of(int fd, os::FileKind& kind) override {
    int result = os::System::kind_of(fd, kind);
    if (result >= 0 && kind == os::FileKind::kRegular) kind = os::FileKind::kCharDevice;
    return result;
  }
};

// What a reading gave: each field's value, as text or as a number's bits,
// then the failure that ended it.
using Reading = std::vector<std::string>;

// Reads fields until one fails, as a program that expects more would; gives
// the failure number. Every read takes at least one byte or fails, so this
// ends after at most one read per byte and one more.
inline int read_until_failure(std::uint8_t kinds, int per_statement, std::size_t file_size,
                              Reading* reading = nullptr) {
  std::size_t reads = 0;
  try {
    for (;;) {
      begin_read(kFieldChannel);
      for (int i = 0; i < per_statement; ++i, ++reads) {
        check(reads <= file_size, "a field read took no byte and did not fail");
        if (reads > file_size) return 0;
        if ((kinds >> (reads % 8)) & 1) {
          float value = read_number_field();
          check(std::isfinite(value), "a number field gave no finite value");
          if (reading) reading->push_back(std::to_string(std::bit_cast<std::uint32_t>(value)));
        } else {
          Text value = read_text_field();
          check_text_field(value, file_size);
          if (reading) reading->emplace_back(value.data(), value.size());
        }
      }
      end_read();
    }
  } catch (const Failure& failure) {
    end_read();
    return failure.number;
  }
}

// Reads the file at `path` through a channel until a read fails, checking
// what every reading must hold.
inline Reading read_file_through_channel(const std::string& path, std::uint8_t kinds,
                                         int per_statement, std::size_t file_size) {
  Reading reading;
  reset_channels();
  std::size_t store_before = text_store_used();
  try {
    open_channel(path, kFieldChannel, kDefaultRecordLength, ChannelMode::kInput);
  } catch (const Failure&) {
    check(false, "the fuzz file cannot be opened");
    return reading;
  }
  int failure = read_until_failure(kinds, per_statement, file_size, &reading);
  reading.push_back("failure " + std::to_string(failure));
  check(is_one_of(failure, {kInputPastEndOfFile, kOverflow, kTypeMismatch}),
        "a field read raised an unexpected failure");
  if (failure == kInputPastEndOfFile) {
    // End of data lasts: the next read fails the same way.
    check(read_until_failure(kinds, 1, file_size) == kInputPastEndOfFile,
          "a read after the end of data did not fail with Input past end of file");
  }
  try {
    close_channels({});
  } catch (const Failure&) {
    check(false, "closing an input channel failed");
  }
  check(text_store_used() == store_before, "text store bytes were not given back");
  return reading;
}

inline int fuzz_field_reader(const std::uint8_t* data, std::size_t size) {
  static ThrowawayDir dir;
  static const std::string path = dir.path() + "/FIELDS.DAT";
  if (size < 2) return 0;
  std::uint8_t kinds = data[0];
  int per_statement = 1 + (data[1] & 3);
  std::size_t file_size = size - 2;
  {
    // A new file each time: cutting a written file off makes ext4 write it
    // out at once, which would slow every run down to the disk's pace.
    std::remove(path.c_str());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(file_size));
  }
  Reading buffered = read_file_through_channel(path, kinds, per_statement, file_size);
  OneByteReads one_byte_reads;
  os::System* real = os::use_system(&one_byte_reads);
  Reading by_bytes = read_file_through_channel(path, kinds, per_statement, file_size);
  os::use_system(real);
  check(buffered == by_bytes,
        "a file read from a full buffer gives other fields than byte by byte");
  return 0;
}

}  // namespace felt::fuzz
