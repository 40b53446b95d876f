#include "rank/feltrank.h"

#include <algorithm>

#include "common/program/command_line.h"
#include "common/texts/string_functions.h"
#include "rank/colour_bulletin.h"
#include "rank/configuration.h"
#include "rank/plain_bulletin.h"
#include "rank/ranking.h"
#include "rank/standings.h"

namespace felt {

const ProgramInfo kFeltrankProgram{"FELTRANK", 0x1F2A, false};

namespace {
constexpr float kMostShown = 10;
}

void feltrank_main_routine() {
  Text title = make_text("Velvet Felt Showdown");
  BulletinPaths paths = read_configuration(command_line_text());
  Standings standings;
  load_standings(standings);
  float shown = std::min(standings.count, kMostShown);
  // The bulletins show the first ranks alone.
  rank_leaders(standings, static_cast<int>(kMostShown));
  write_plain_bulletin(paths.plain, title, standings, shown);
  title = concat(concat("-=-= ", title), " =-=-");
  write_colour_bulletin(paths.colour, title, standings, shown);
  end_program();
}

}  // namespace felt
