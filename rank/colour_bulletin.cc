#include "rank/colour_bulletin.h"

#include <algorithm>

#include "common/files/channels.h"
#include "common/numbers/int16_conversion.h"
#include "common/statements/text_output.h"
#include "common/texts/string_functions.h"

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

// ESC [ and the parameters of one select-graphic-rendition sequence.
Text colour(std::string_view parameters, CallSite site) {
  return concat(concat(char_string(27, site), "[", site), parameters, site);
}

Text frame(CallSite site) { return colour("0;30;47m", site); }
Text reset(CallSite site) { return colour("0m", site); }

Text left_edge(CallSite site) {
  return concat(concat(frame(site), Text(1, kVertical), site), " ", site);
}
Text right_edge(CallSite site) {
  Text edge = concat(concat(frame(site), " ", site), Text(1, kVertical), site);
  return concat(edge, reset(site), site);
}

void write_line(std::string_view line, CallSite site = CallSite::current()) {
  select_channel(kChannel, site);
  put_item(line, Separator::kEnd, site);
}

void write_border(char left, char right, CallSite site = CallSite::current()) {
  Text line = concat(blank_string(kIndent, site), frame(site), site);
  line = concat(line, Text(1, left), site);
  line = concat(line, Text(kBorderWidth, kHorizontal), site);
  line = concat(line, Text(1, right), site);
  write_line(concat(line, reset(site), site), site);
}

// The indent, the left edge, `panel` (48 columns in its colours), the right edge.
void write_panel_row(std::string_view panel, CallSite site = CallSite::current()) {
  Text line = concat(concat(blank_string(kIndent, site), left_edge(site), site), panel, site);
  write_line(concat(line, right_edge(site), site), site);
}

void write_blank_row(CallSite site = CallSite::current()) {
  write_panel_row(concat(colour("1;37;44m", site), blank_string(kPanelWidth, site), site), site);
}

void write_heading_row(CallSite site = CallSite::current()) {
  write_panel_row(concat(colour("1;33;44m", site), kHeading, site), site);
}

void write_title_row(std::string_view title, CallSite site = CallSite::current()) {
  float length = text_length(title, site);
  float before = (kPanelWidth - length) / 2;
  float after = kPanelWidth - length - before;
  Text panel = concat(colour("1;36;44m", site), blank_string(to_int16(before, site), site), site);
  panel = concat(panel, upper_case(title, site), site);
  write_panel_row(concat(panel, blank_string(to_int16(after, site), site), site), site);
}

void write_final_reset(CallSite site = CallSite::current()) { write_line(reset(site), site); }

void write_player_row(Text& name, float score, CallSite site = CallSite::current()) {
  int length = text_length(name, site);
  int name_pad = kNameWidth - length;
  if (length > kNameWidth) {
    name = left_part(name, kNameWidth, site);
    name_pad = 0;
  }
  Text score_text = number_string(score, site);
  // A 13-byte score text (1.234568E+07) borrows one of the trailing blanks,
  // so every row keeps its 48 columns.
  int excess = std::max(0, static_cast<int>(score_text.size()) - kScoreWidth);
  int score_pad = kScoreWidth - static_cast<int>(score_text.size()) + excess;
  Text panel = concat(colour("1;32;44m", site), blank_string(kRowMargin, site), site);
  panel = concat(panel, name, site);
  panel = concat(panel, blank_string(name_pad, site), site);
  panel = concat(panel, blank_string(score_pad, site), site);
  panel = concat(panel, colour("1;31;44m", site), site);
  panel = concat(panel, score_text, site);
  write_panel_row(concat(panel, blank_string(kRowMargin - excess, site), site), site);
}

}  // namespace

void write_colour_bulletin(std::string_view path, std::string_view title, Standings& standings,
                           float shown) {
  open_channel(path, kChannel, kDefaultRecordLength, ChannelMode::kOutput);
  write_line("");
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
