#include "rank/colour_bulletin.h"

#include <algorithm>
#include <string>

#include "common/chars/capitals.h"
#include "common/failures/call_site.h"
#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/numbers/int16_conversion.h"
#include "common/numbers/number_text.h"
#include "common/statements/text_output.h"
#include "common/texts/string_functions.h"
#include "common/texts/text_store.h"

namespace felt {

namespace {

constexpr int kChannel = 2;
constexpr int kIndent = 13;
constexpr int kPanelWidth = 48;
constexpr int kBorderWidth = 50;
constexpr int kRowMargin = 7;  // blanks before the name and after the score
constexpr int kNameWidth = 22;
constexpr int kScoreWidth = 12;

constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD';
constexpr char kVertical = '\xBA';

constexpr std::string_view kHeading = "                 T O P    T E N                 ";

// Every helper below takes the site of the step of the bulletin that
// calls it and hands it to each operation, so that a failure anywhere in a
// line shows that line's own step.

// One line of the bulletin, built piece by piece in one buffer that every
// line reuses, then written with one print item. The line obeys the rules
// of the string functions that would build it: a negative count of blanks
// is an illegal function call, no text exceeds kMaxStringBytes, and the
// line takes its room in the text store while it is written.
//   BulletinLine(site).colour("0m").blanks(2).piece("x") -> ESC[0m  x
class BulletinLine {
 public:
  explicit BulletinLine(CallSite site) : site_(site) { bytes().clear(); }

  BulletinLine& piece(std::string_view text) {
    bytes().append(text);
    return *this;
  }
  BulletinLine& repeat(int count, char byte) {
    if (count < 0) raise_at(kIllegalFunctionCall);
    bytes().append(static_cast<std::size_t>(count), byte);
    return *this;
  }
  BulletinLine& blanks(int count) { return repeat(count, ' '); }
  // ESC [ and the parameters of one select-graphic-rendition sequence.
  BulletinLine& colour(std::string_view parameters) { return piece("\x1b[").piece(parameters); }
  BulletinLine& frame() { return colour("0;30;47m"); }
  BulletinLine& reset() { return colour("0m"); }
  // The indent and the panel's left edge; its right edge.
  BulletinLine& left_edge() { return blanks(kIndent).frame().repeat(1, kVertical).piece(" "); }
  BulletinLine& right_edge() { return frame().piece(" ").repeat(1, kVertical).reset(); }

  void write() {
    const std::string_view line = bytes();
    if (line.size() > kMaxStringBytes) raise_at(kIllegalFunctionCall);
    if (line.size() > text_store_room()) raise_at(kOutOfStringSpace);
    select_channel(kChannel, site_);
    put_item(line, Separator::kEnd, site_);
  }

 private:
  // Kept from line to line, so that its room is reserved once a run.
  static std::string& bytes() {
    static std::string line;
    return line;
  }
  [[noreturn]] void raise_at(int number) const {
    note_call_site(site_);
    raise_failure(number);
  }

  CallSite site_;
};

void write_border(char left, char right, CallSite site = CallSite::current()) {
  BulletinLine(site)
      .blanks(kIndent)
      .frame()
      .repeat(1, left)
      .repeat(kBorderWidth, kHorizontal)
      .repeat(1, right)
      .reset()
      .write();
}

void write_blank_row(CallSite site = CallSite::current()) {
  BulletinLine(site).left_edge().colour("1;37;44m").blanks(kPanelWidth).right_edge().write();
}

void write_heading_row(CallSite site = CallSite::current()) {
  BulletinLine(site).left_edge().colour("1;33;44m").piece(kHeading).right_edge().write();
}

void write_title_row(std::string_view title, CallSite site = CallSite::current()) {
  float length = text_length(title, site);
  float before = (kPanelWidth - length) / 2;
  float after = kPanelWidth - length - before;
  const int blanks_before = to_int16(before, site);
  const int blanks_after = to_int16(after, site);
  BulletinLine line(site);
  line.left_edge().colour("1;36;44m").blanks(blanks_before);
  for (char c : title) line.repeat(1, to_capital(c));
  line.blanks(blanks_after).right_edge().write();
}

void write_final_reset(CallSite site = CallSite::current()) { BulletinLine(site).reset().write(); }

void write_player_row(Text& name, float score, CallSite site = CallSite::current()) {
  int length = text_length(name, site);
  int name_pad = kNameWidth - length;
  if (length > kNameWidth) {
    name = left_part(name, kNameWidth, site);
    name_pad = 0;
  }
  const NumberText score_text = number_text(score);
  const int score_size = static_cast<int>(score_text.view().size());
  // A 13-byte score text (1.234568E+07) borrows one of the trailing blanks,
  // so every row keeps its 48 columns.
  int excess = std::max(0, score_size - kScoreWidth);
  int score_pad = kScoreWidth - score_size + excess;
  BulletinLine(site)
      .left_edge()
      .colour("1;32;44m")
      .blanks(kRowMargin)
      .piece(name)
      .blanks(name_pad)
      .blanks(score_pad)
      .colour("1;31;44m")
      .piece(score_text.view())
      .blanks(kRowMargin - excess)
      .right_edge()
      .write();
}

}  // namespace

void write_colour_bulletin(std::string_view path, std::string_view title, Standings& standings,
                           float shown) {
  open_channel(path, kChannel, kDefaultRecordLength, ChannelMode::kOutput);
  BulletinLine(CallSite::current()).write();
  write_border(kTopLeft, kTopRight);
  write_blank_row();
  write_title_row(title);
  write_blank_row();
  write_heading_row();
  write_blank_row();
  for (float rank = 1; rank <= shown; rank += 1) {
    int index = to_int16(rank);
    write_player_row(standings.name[index], standings.score[index]);
  }
  write_blank_row();
  write_border(kBottomLeft, kBottomRight);
  write_final_reset();
  close_channels({kChannel});
}

}  // namespace felt
