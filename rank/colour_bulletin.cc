#include "rank/colour_bulletin.h"

#include <algorithm>

#include "common/channels.h"
#include "common/int16_conversion.h"
#include "common/string_functions.h"
#include "common/text_output.h"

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

// ESC [ and the parameters of one select-graphic-rendition sequence.
Text colour(std::string_view parameters) {
  return concat(concat(char_string(27), "["), parameters);
}

Text frame() { return colour("0;30;47m"); }
Text reset() { return colour("0m"); }

Text left_edge() { return concat(concat(frame(), Text(1, kVertical)), " "); }
Text right_edge() { return concat(concat(concat(frame(), " "), Text(1, kVertical)), reset()); }

void write_line(std::string_view line) {
  select_channel(kChannel);
  put_item(line, Separator::kEnd);
}

void write_border(char left, char right) {
  Text line = concat(blank_string(kIndent), frame());
  line = concat(line, Text(1, left));
  line = concat(line, Text(kBorderWidth, kHorizontal));
  line = concat(line, Text(1, right));
  write_line(concat(line, reset()));
}

// The indent, the left edge, `panel` (48 columns in its colours), the right edge.
void write_panel_row(std::string_view panel) {
  Text line = concat(concat(blank_string(kIndent), left_edge()), panel);
  write_line(concat(line, right_edge()));
}

void write_blank_row() { write_panel_row(concat(colour("1;37;44m"), blank_string(kPanelWidth))); }

void write_title_row(std::string_view title) {
  float length = text_length(title);
  float before = (kPanelWidth - length) / 2;
  float after = kPanelWidth - length - before;
  Text panel = concat(colour("1;36;44m"), blank_string(to_int16(before)));
  panel = concat(panel, upper_case(title));
  write_panel_row(concat(panel, blank_string(to_int16(after))));
}

void write_player_row(Text& name, float score) {
  int length = text_length(name);
  int name_pad = kNameWidth - length;
  if (length > kNameWidth) {
    name = left_part(name, kNameWidth);
    name_pad = 0;
  }
  Text score_text = number_string(score);
  // A 13-byte score text (1.234568E+07) borrows one of the trailing blanks,
  // so every row keeps its 48 columns.
  int excess = std::max(0, static_cast<int>(score_text.size()) - kScoreWidth);
  int score_pad = kScoreWidth - static_cast<int>(score_text.size()) + excess;
  Text panel = concat(colour("1;32;44m"), blank_string(kRowMargin));
  panel = concat(panel, name);
  panel = concat(panel, blank_string(name_pad));
  panel = concat(panel, blank_string(score_pad));
  panel = concat(panel, colour("1;31;44m"));
  panel = concat(panel, score_text);
  write_panel_row(concat(panel, blank_string(kRowMargin - excess)));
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
  write_panel_row(concat(colour("1;33;44m"), kHeading));
  write_blank_row();
  for (float rank = 1; rank <= shown; rank += 1) {
    int index = to_int16(rank);
    write_player_row(standings.name[index], standings.score[index]);
  }
  write_blank_row();
  write_border(kBottomLeft, kBottomRight);
  write_line(reset());
  close_channels({kChannel});
}

}  // namespace felt
