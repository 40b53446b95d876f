/*
 * Builds the text that the check prints: a line for the configuration, a line for the player file
 * with its count of records, a line per bulletin telling what the run's open would do with it,
 * then one line per shown rank. `bulletin_fate` turns the checked target's kind into words, and
 * `bulletin_line` puts the role and the path as given before them.
 */
#include "rank/check_listing.h"

#include "common/failures/diagnostic.h"
#include "common/files/dos_path.h"
#include "common/numbers/int16_conversion.h"
#include "common/numbers/number_text.h"

namespace felt {
namespace {

// "new /srv/bbs/BULL.ANS": what the run would do with the bulletin.
std::string bulletin_fate(const OutputTarget& target) {
  switch (target.kind) {
    case OutputTarget::Kind::kNew:
      return "new " + target.host_path;
    case OutputTarget::Kind::kReplaces:
      return "replaces " + target.host_path;
    case OutputTarget::Kind::kDevice:
      return "writes into the device " + target.host_path;
    case OutputTarget::Kind::kFifo:
      return "writes into the FIFO " + target.host_path + ", waiting until a reader opens it";
    case OutputTarget::Kind::kConsole:
      return "writes to standard output";
  }
  // Reached only when `kind` holds a value outside the five cases above; the bare host path is
  // then shown.
  return target.host_path;
}

std::string bulletin_line(std::string_view role, std::string_view given,
                          const OutputTarget& target) {
  return std::string(role) + ": " + shown_path(given) + ", " + bulletin_fate(target) + "\n";
}

}  // namespace

std::string check_listing(const CheckedRun& run, Standings& standings, float shown) {
  std::string listing = "Configuration: " + shown_path(run.configuration.given) + ", read from " +
                        std::string(run.configuration.host) + "\n";
  // Only a count of exactly 1 takes the singular, so 0 reads "0 players".
  listing += "Player file: " + shown_path(run.player_file.given) + ", " +
             std::to_string(run.players) + (run.players == 1 ? " player" : " players") +
             ", read from " + std::string(run.player_file.host) + "\n";
  // In the order the run writes them.
  listing += bulletin_line("Plain-text bulletin", run.plain_given, run.plain);
  listing += bulletin_line("Colour bulletin", run.colour_given, run.colour);
  // The ranks as the bulletins count them.
  for (float rank = 1; rank <= shown; rank += 1) {
    int index = to_int16(rank);
    listing += std::to_string(index) + ". " + shown_text(standings.name[index]) + " " +
               std::string(number_text(standings.score[index]).view()) + "\n";
  }
  return listing;
}

}  // namespace felt
