/*
 * Builds the inputs and the byte-exact bulletins feltrank is expected to write: a two-player file,
 * a seven-line configuration with chosen bulletin paths, and each bulletin laid out from its
 * widths. The plain bulletin pads names to 14-column zones. The colour one frames 48-column rows
 * in escape sequences.
 */
#include "tests/expected_bulletins.h"

namespace felt::testing {

// Header lines are " 1 ", the date and the count " 2 ". Each record then holds an ident, name,
// date and score, all ended by CR LF.
const std::string kTwoPlayerFile =
    " 1 \r\n12-12-2026\r\n 2 \r\n\"\",\"The House\",\"12-12-2026\",1000\r\n"
    "\"\",\"Sam\",\"12-12-2026\",250\r\n";
// Scores carry a leading space, as positive numbers print.
const BulletinRows kTwoPlayerRows = {{"The House", " 1000"}, {"Sam", " 250"}};

std::string config_with_bulletins(const std::string& colour, const std::string& plain) {
  // The bulletin paths are the fifth and sixth of the seven lines.
  return "C:\\DOOR\\DOOR.SYS\r\nThe Felt BBS\r\nSam\r\nSysop\r\n" + colour + "\r\n" + plain +
         "\r\n2\r\n";
}

// The plain bulletin's lines, expected: two zones in, the name, blanks to
// the next zone, the score in print style. The column counts modulo 256, so
// behind a long name the zone is reckoned from that.
std::string plain_expected(const BulletinRows& rows) {
  std::string bytes = "\r\n" + std::string(28, ' ') + "Velvet Felt Showdown\r\n\r\n";
  for (const auto& [name, score] : rows) {
    // The House is 9 characters, so the column is 37 and the padding is 14 - 37 % 14 = 5, which
    // puts the score at 42. For Sam the column is 31, giving 11 blanks and the same 42. A column
    // already on a zone boundary gets 14 blanks, not 0.
    const std::size_t column = (28 + name.size()) % 256;
    bytes.append(28, ' ').append(name).append(14 - column % 14, ' ');
    bytes.append(score).append(" \r\n");
  }
  return bytes;
}

namespace {

const std::string kIndent(13, ' ');
const std::string kFrame = "\x1b[0;30;47m";
const std::string kLeft = kFrame + "\xba ";
const std::string kRight = kFrame + " \xba\x1b[0m";
const std::string kBlankRow =
    kIndent + kLeft + "\x1b[1;37;44m" + std::string(48, ' ') + kRight + "\r\n";

std::string colour_row(const std::string& name, const std::string& score_text) {
  std::string shown = name.substr(0, 22);
  // The row is always 7 + 22 + 12 + 7 = 48 wide. That holds until a score over 12 characters has
  // used up all 7 trailing blanks.
  int score_pad = 12 - static_cast<int>(score_text.size());
  int trailing = 7;
  if (score_pad < 0) {
    trailing += score_pad;
    score_pad = 0;
  }
  return kIndent + kLeft + "\x1b[1;32;44m" + std::string(7, ' ') + shown +
         std::string(22 - shown.size() + score_pad, ' ') + "\x1b[1;31;44m" + score_text +
         std::string(trailing, ' ') + kRight + "\r\n";
}

}  // namespace

std::string colour_expected(const BulletinRows& rows) {
  std::string bytes = "\r\n";
  // A corner, 50 fills and a corner make 52 columns. That matches the side and space, the 48
  // interior columns, then the space and side.
  bytes += kIndent + kFrame + "\xc9" + std::string(50, '\xcd') + "\xbb\x1b[0m\r\n";
  bytes += kBlankRow;
  // 9 + 30 + 9 fills the 48 columns.
  bytes += kIndent + kLeft + "\x1b[1;36;44m" + std::string(9, ' ') +
           "-=-= VELVET FELT SHOWDOWN =-=-" + std::string(9, ' ') + kRight + "\r\n";
  bytes += kBlankRow;
  // 17 + 14 + 17 is again 48.
  bytes += kIndent + kLeft + "\x1b[1;33;44m" + std::string(17, ' ') + "T O P    T E N" +
           std::string(17, ' ') + kRight + "\r\n";
  bytes += kBlankRow;
  for (const auto& [name, score] : rows) bytes += colour_row(name, score);
  bytes += kBlankRow;
  bytes += kIndent + kFrame + "\xc8" + std::string(50, '\xcd') + "\xbc\x1b[0m\r\n";
  bytes += "\x1b[0m\r\n";
  return bytes;
}

}  // namespace felt::testing
