#include "common/statements/text_output.h"

#include "common/console/console.h"
#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/numbers/number_text.h"

namespace felt {
namespace {

constexpr int kZoneWidth = 14;
constexpr int kUnlimitedWidth = 255;

struct Statement {
  Channel* channel = nullptr;  // nullptr: the console
  bool write_style = false;
};

Statement g_statement;

int target_column() { return g_statement.channel ? g_statement.channel->column : console_column(); }

// Disk files and devices have no line width: a line is exactly what its
// statement wrote, however long. The console's is the screen's.
int target_width() {
  if (g_statement.channel) return kUnlimitedWidth;
  int width = console_width();
  return width >= kUnlimitedWidth ? kUnlimitedWidth : width;
}

void write_bytes(std::string_view bytes) {
  if (g_statement.channel) {
    channel_put_bytes(*g_statement.channel, bytes);
  } else {
    console_write_text(bytes);
  }
}

void write_line_end() {
  if (g_statement.channel) {
    write_bytes("\r\n");
  } else {
    console_line_end();
  }
}

void write_blanks(int count) {
  for (int i = 0; i < count; ++i) write_bytes(" ");
}

// Whether `n` bytes fit on the current line; when they do not, the line is
// ended first unless it is still empty.
bool fit(std::size_t n) {
  int width = target_width();
  if (width == kUnlimitedWidth) return true;
  int column = target_column();
  bool fits = n <= 255 && column <= width && static_cast<std::size_t>(width - column) >= n;
  if (!fits && column != 0) write_line_end();
  return fits;
}

void put_separator(Separator separator) {
  switch (separator) {
    case Separator::kEnd:
      write_line_end();
      g_statement = Statement{};
      return;
    case Separator::kSemicolon:
      if (g_statement.write_style) write_bytes(",");
      return;
    case Separator::kComma:
      if (g_statement.write_style) {
        write_bytes(",");
        return;
      }
      // The column counts modulo 256, so after a long line the zone is
      // that of the wrapped column: 28 blanks and a 230-byte name leave
      // column 2, and the comma writes 12 blanks.
      int blanks = kZoneWidth - target_column() % kZoneWidth;
      if (fit(static_cast<std::size_t>(blanks) + kZoneWidth)) write_blanks(blanks);
      return;
  }
}

void put_number_text(std::string_view text, Separator separator) {
  if (g_statement.write_style) {
    write_bytes(text.front() == ' ' ? text.substr(1) : text);
  } else {
    // The sign position, the digits and one trailing blank, kept together.
    fit(text.size() + 1);
    write_bytes(text);
    write_bytes(" ");
  }
  put_separator(separator);
}

}  // namespace

void select_channel(int number, CallSite site) {
  note_call_site(site);
  g_statement = Statement{};
  Channel* channel = find_channel(number);
  if (channel == nullptr) raise_failure(kBadFileNameOrNumber);
  if (channel->mode != ChannelMode::kOutput) raise_failure(kBadFileMode);
  g_statement.channel = channel;
}

void use_write_style() { g_statement.write_style = true; }

void put_item(std::string_view text, Separator separator, CallSite site) {
  note_call_site(site);
  if (g_statement.write_style) {
    write_bytes("\"");
    write_bytes(text);  // an inner double quote is written as it stands
    write_bytes("\"");
  } else {
    fit(text.size());
    write_bytes(text);
  }
  put_separator(separator);
}

void put_item(std::int16_t value, Separator separator, CallSite site) {
  note_call_site(site);
  put_number_text(integer_text(value).view(), separator);
}

void put_item(float value, Separator separator, CallSite site) {
  note_call_site(site);
  put_number_text(number_text(value).view(), separator);
}

}  // namespace felt
