/*
 * Turns a position in a channel's file into the detail of a diagnostic. line_at finds the line
 * number by counting line feeds: those the channel's buffer still holds are counted there, and the
 * file is read again from its start for the bytes before the buffer. read_failure_detail joins the
 * file as given, the record, that line, the message and the host path. field_failure_detail takes
 * the field reader's note of the failed field, picks the offset and the wording from it, and hands
 * both to read_failure_detail.
 */
#include "common/statements/read_failures.h"

#include <algorithm>
#include <vector>

#include "common/failures/diagnostic.h"
#include "common/os/os.h"

namespace felt {
namespace {

// Blocks read again, before the channel's buffer, to count line feeds.
constexpr std::size_t kRereadBytes = std::size_t{64} * 1024;

std::uint64_t line_feeds(std::string_view bytes) {
  return static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

}  // namespace

std::optional<std::uint64_t> line_at(const Channel& channel, std::uint64_t offset) {
  // A device cannot be read again at earlier offsets, so no line is claimed for it.
  if (channel.device) return std::nullopt;
  std::uint64_t feeds = 0;
  // The part of the file that the buffer still holds is counted there.
  const std::uint64_t buffered_end = channel.buffer_offset + channel.fill;
  // Only an offset past the buffer's start has buffered bytes before it, and they are counted up
  // to the offset or the buffer's end. With buffer_offset 1000, fill 512 and offset 1200, 200
  // buffered bytes are counted, and bytes 0 to 999 are read again.
  if (offset > channel.buffer_offset && channel.buffer) {
    const auto* buffer = reinterpret_cast<const char*>(channel.buffer.get());
    const std::uint64_t end = std::min(offset, buffered_end);
    feeds += line_feeds({buffer, static_cast<std::size_t>(end - channel.buffer_offset)});
  }
  // What lies before it, the file gives again.
  const std::uint64_t before = std::min(offset, channel.buffer_offset);
  std::vector<char> block(kRereadBytes);
  // A short read advances by what it gave. A failed or empty read gives no line at all rather than
  // a count that is too small.
  for (std::uint64_t at = 0; at < before;) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kRereadBytes, before - at));
    long n = os::current_system().read_at(channel.fd, block.data(), wanted, at);
    if (n <= 0) return std::nullopt;
    feeds += line_feeds({block.data(), static_cast<std::size_t>(n)});
    at += static_cast<std::uint64_t>(n);
  }
  return feeds + 1;
}

std::string read_failure_detail(const Channel& channel, std::uint64_t offset, int record,
                                std::string_view what) {
  std::string detail = channel.shown_path;
  if (record > 0) detail += " record " + std::to_string(record);
  if (std::optional<std::uint64_t> line = line_at(channel, offset)) {
    detail += record > 0 ? ", line " : " line ";
    detail += std::to_string(*line);
  }
  detail += ": ";
  detail += what;
  detail += " (";
  detail += channel.host_path;
  detail += ")";
  return detail;
}

std::string field_failure_detail(const Channel& channel, int record, std::string_view name,
                                 std::string_view ended_note) {
  std::optional<FailedField> field = take_failed_field();
  // Without a note of the field, the channel's current position and the bare name are reported.
  if (!field) return read_failure_detail(channel, channel_offset(channel), record, name);
  std::string what(name);
  if (field->at_end) {
    what = "the file ends before the " + what;
    what += ended_note;
  } else if (!field->raw.empty()) {
    what += " \"" + shown_text(field->raw) + "\"";
  }
  return read_failure_detail(channel, field->start, record, what);
}

}  // namespace felt
