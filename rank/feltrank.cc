#include "rank/feltrank.h"

#include <algorithm>

#include "common/console/console.h"
#include "common/failures/diagnostic.h"
#include "common/files/output_check.h"
#include "common/os/os.h"
#include "common/program/command_line.h"
#include "common/program/command_options.h"
#include "common/texts/string_functions.h"
#include "rank/check_listing.h"
#include "rank/colour_bulletin.h"
#include "rank/configuration.h"
#include "rank/plain_bulletin.h"
#include "rank/ranking.h"
#include "rank/standings.h"

namespace felt {

const ProgramInfo kFeltrankProgram{"FELTRANK", 0x1F2A, false};

namespace {

constexpr float kMostShown = 10;
constexpr std::string_view kPlayerFile = "playerin.dat";

// What a failure's diagnostic says when the path that the configuration
// gave for a bulletin is empty: the open of an empty path fails at once
// with "Bad file name or number", keeping this detail.
void explain_empty_bulletin(const BulletinPaths& paths, std::string_view path,
                            std::string_view field) {
  if (!path.empty()) return;
  set_failure_detail(std::string(paths.shown_path) + ": its " + std::string(field) + " is empty (" +
                     os::shown_host_path(paths.host_path) + ")");
}

// The configuration named on the command line. With none named, the open
// fails at once with "Bad file name or number", and the diagnostic says so.
BulletinPaths read_named_configuration(const Text& path) {
  if (path.empty()) {
    set_failure_detail("no configuration file was named (" +
                       std::string(usage_line(kFeltrankUsage)) + ")");
  }
  return read_configuration(path);
}

// Loads and ranks the players; gives the shown count, at most ten.
float rank_players(Standings& standings) {
  load_standings(standings);
  float shown = std::min(standings.count, kMostShown);
  // The bulletins show the first ranks alone.
  rank_leaders(standings, static_cast<int>(kMostShown));
  return shown;
}

}  // namespace

void feltrank_main_routine() {
  Text title = make_text("Velvet Felt Showdown");
  BulletinPaths paths = read_named_configuration(command_line_text());
  Standings standings;
  float shown = rank_players(standings);
  explain_empty_bulletin(paths, paths.plain, "sixth field, the plain-text bulletin's path,");
  write_plain_bulletin(paths.plain, title, standings, shown);
  title = concat(concat("-=-= ", title), " =-=-");
  explain_empty_bulletin(paths, paths.colour, "fifth field, the colour bulletin's path,");
  write_colour_bulletin(paths.colour, title, standings, shown);
}

void feltrank_check_routine() {
  const Text config_path = command_line_text();
  BulletinPaths paths = read_named_configuration(config_path);
  Standings standings;
  float shown = rank_players(standings);
  // The bulletins in the order the run opens them.
  explain_empty_bulletin(paths, paths.plain, "sixth field, the plain-text bulletin's path,");
  OutputTarget plain = check_output_path(paths.plain);
  explain_empty_bulletin(paths, paths.colour, "fifth field, the colour bulletin's path,");
  OutputTarget colour = check_output_path(paths.colour);
  CheckedRun run{{config_path, paths.host_path},
                 {kPlayerFile, standings.host_path},
                 standings.loaded,
                 paths.plain,
                 std::move(plain),
                 paths.colour,
                 std::move(colour)};
  console_write_text(check_listing(run, standings, shown));
}

}  // namespace felt
