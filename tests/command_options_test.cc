// Help, version, mistaken options and stray arguments, end to end: answered
// before any file is opened, so the data files stay byte for byte what they
// were.
#include "common/program/command_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "felt_version.h"
#include "tests/expected_bulletins.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

// A program under test: the executable to run, and the usage whose name and help text its output
// must match.
struct Program {
  const char* path;
  const CommandUsage* usage;
};

// Every test runs all three programs; ArgumentFormsForEachProgram tells them apart by the usage
// pointer, not by the path.
const Program kPrograms[] = {{FELTRANK_PATH, &kFeltrankUsage},
                             {FELTCONF_PATH, &kFeltconfUsage},
                             {FELTWIPE_PATH, &kFeltwipeUsage}};

// Seven configuration lines as feltconf writes them, each ended by CR LF, with the first one (the
// dropfile path) left empty.
const std::string kSeasonConfig =
    "\r\nThe Felt BBS\r\nSam\r\nSysop\r\nbull.ans\r\nbull.asc\r\n2\r\n";

// A season's files, each of which a run that touches anything would change;
// the same configuration under names that look like options or hold a
// blank.
const std::vector<std::pair<std::string, std::string>> kSeasonFiles = {
    {"FELT.CFG", kSeasonConfig},
    {"-OLD.CFG", kSeasonConfig},
    {"my felt.cfg", kSeasonConfig},
    {"PLAYERIN.DAT",
     " 1 \r\n12-12-2026\r\n 2 \r\n\"\",\"Ann\",\"12-12-2026\",900\r\n"
     "\"\",\"Bob\",\"12-12-2026\",500\r\n"},
    {"HISCORE.DAT", "\"\",\"Ann\",900\r\n"},
    {"BULL.ASC", "yesterday's plain bulletin\r\n"},
    {"BULL.ANS", "yesterday's colour bulletin\r\n"}};

// The bulletin rows expected from the two records of PLAYERIN.DAT, each score with a leading
// blank.
const BulletinRows kSeasonRows = {{"Ann", " 900"}, {"Bob", " 500"}};

// Writes every season file afresh, so each case starts from the same bytes.
void write_season(const TempDir& dir) {
  for (const auto& [name, bytes] : kSeasonFiles) write_file(dir.file(name), bytes);
}

// Each file must keep its bytes, and the directory listing must equal the sorted names, so a run
// that makes or removes a file fails as well.
void expect_season_untouched(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : kSeasonFiles) {
    names.push_back(name);
    EXPECT_EQ(read_file(dir.file(name)), bytes) << name;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(directory_names(dir.path()), names);
}

// command_option_of takes the tail as one string: only an exact, case-sensitive match of the whole
// tail is an option, so a leading or trailing blank or a second word gives kNone.
TEST(CommandOptions, OnlyTheWholeTailIsAWord) {
  struct Case {
    const char* tail;
    CommandOption option;
  } cases[] = {
      {"--help", CommandOption::kHelp},       {"/?", CommandOption::kHelp},
      {"--version", CommandOption::kVersion}, {"", CommandOption::kNone},
      {" --help", CommandOption::kNone},      {"--help ", CommandOption::kNone},
      {"--HELP", CommandOption::kNone},       {"-h", CommandOption::kNone},
      {"/? x", CommandOption::kNone},         {"--version felt.cfg", CommandOption::kNone}};
  for (const Case& c : cases) {
    EXPECT_EQ(command_option_of(c.tail), c.option) << '"' << c.tail << '"';
  }
}

// For each program and each of --help, /? and --version, the run must end with status 0, print
// exactly the usage or version text, leave nothing on standard error and change no season file.
TEST(CommandOptions, HelpAndVersionOnStandardOutputTouchNothing) {
  for (const Program& program : kPrograms) {
    std::string name(program.usage->program);
    const std::pair<const char*, std::string> words[] = {
        {"--help", std::string(program.usage->usage)},
        {"/?", std::string(program.usage->usage)},
        {"--version", name + " (Velvet Felt) " FELT_VERSION
                             "\nCopyright (c) 2026 the Velvet Felt developers. MIT licence.\n"}};
    for (const auto& [word, expected] : words) {
      SCOPED_TRACE(name + " " + word);
      TempDir dir;
      write_season(dir);
      CapturedStderr errors;
      RunResult run = run_program_in(dir.path(), program.path, {word});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.output, expected);
      EXPECT_EQ(errors.text(), "");
      expect_season_untouched(dir);
    }
  }
}

TEST(CommandOptions, HelpNamesTheProgramAndItsManualPage) {
  for (const Program& program : kPrograms) {
    std::string name(program.usage->program);
    std::string usage(program.usage->usage);
    // rfind at position 0 only tests whether the usage begins with "Usage: " followed by the name.
    EXPECT_EQ(usage.rfind("Usage: " + name, 0), 0u) << usage;
    EXPECT_NE(usage.find("See " + name + "(1).\n"), std::string::npos) << usage;
  }
}

// feltwipe replaces the game's data files: a stray argument, even a
// misspelt option or an empty one, must never reach them.
TEST(CommandOptions, FeltwipeWithAnyOtherTailRefusesAndTouchesNothing) {
  // Empty words, a lone blank, a trailing blank, a repeated /? and near-miss options must all give
  // status 2 and the same refusal.
  const std::vector<std::vector<std::string>> tails = {
      {"x"}, {"-h"}, {"--HELP"}, {"--help", "now"}, {"/?", "/?"}, {"--version "},
      {"."}, {" "},  {""},       {"", ""},          {"/h"}};
  for (const std::vector<std::string>& args : tails) {
    // Each word is shown in brackets, so an empty or blank argument stays visible in a failure
    // message.
    SCOPED_TRACE("feltwipe [" + args[0] + "]" + (args.size() > 1 ? " [" + args[1] + "]" : ""));
    TempDir dir;
    write_season(dir);
    CapturedStderr errors;
    RunResult run = run_program_in(dir.path(), FELTWIPE_PATH, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(errors.text(), "feltwipe: takes no arguments; nothing was changed\n" +
                                 std::string(kFeltwipeUsage.usage));
    expect_season_untouched(dir);
  }
}

// The cases expect a first word starting with - and any later word starting with -- to be read as
// options; words split on blanks only, so a tab keeps two parts one word, shown with ^I, and after
// --check the rest keeps its leading blanks.
TEST(CommandOptions, WordsOfTheTailTellAnOptionFromAFileName) {
  using Kind = TailReading::Kind;
  struct Case {
    const char* tail;
    Kind kind;
    const char* rest_or_mistake;
  } cases[] = {
      {"felt.cfg", Kind::kRun, "felt.cfg"},
      {"", Kind::kRun, ""},
      {"  ", Kind::kRun, "  "},
      {"my felt.cfg", Kind::kRun, "my felt.cfg"},
      {"./-old.cfg", Kind::kRun, "./-old.cfg"},
      {"/h", Kind::kRun, "/h"},
      {"felt.cfg -x", Kind::kRun, "felt.cfg -x"},      // only a first word's "-" counts
      {"felt.cfg\t--x", Kind::kRun, "felt.cfg\t--x"},  // a tab separates no words
      {"--check felt.cfg", Kind::kCheck, " felt.cfg"},
      {"  --check   my felt.cfg", Kind::kCheck, "   my felt.cfg"},
      {"--help", Kind::kHelp, ""},
      {"/?", Kind::kHelp, ""},
      {"--version", Kind::kVersion, ""},
      {"-h", Kind::kMistaken, "mistaken option \"-h\""},
      {" -old.cfg", Kind::kMistaken, "mistaken option \"-old.cfg\""},
      {"--hlep", Kind::kMistaken, "mistaken option \"--hlep\""},
      {"--HELP", Kind::kMistaken, "mistaken option \"--HELP\""},
      {"--help extra", Kind::kMistaken, "mistaken option \"--help\""},
      {"felt.cfg --dry-run", Kind::kMistaken, "mistaken option \"--dry-run\""},
      {"felt.cfg --check", Kind::kMistaken, "mistaken option \"--check\""},
      {"--check", Kind::kMistaken, "--check needs a configuration file"},
      {"--check  ", Kind::kMistaken, "--check needs a configuration file"},
      {"--check -old.cfg", Kind::kMistaken, "mistaken option \"-old.cfg\""},
      {"--check felt.cfg --dry-run", Kind::kMistaken, "mistaken option \"--dry-run\""},
      {"--check\tfelt.cfg", Kind::kMistaken, "mistaken option \"--check^Ifelt.cfg\""},
      {"--check --check", Kind::kMistaken, "mistaken option \"--check\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.tail + "\"");
    TailReading reading = read_command_tail(kFeltrankUsage, c.tail);
    EXPECT_EQ(reading.kind, c.kind);
    // The mistake is checked only for kMistaken and the rest only for kRun and kCheck; for help
    // and version only the kind is checked.
    if (c.kind == Kind::kMistaken) {
      EXPECT_EQ(reading.mistake, c.rest_or_mistake);
    } else if (c.kind == Kind::kRun || c.kind == Kind::kCheck) {
      EXPECT_EQ(reading.rest, c.rest_or_mistake);
    }
  }
  // Only feltrank takes --check; for the others it is a mistaken option.
  EXPECT_EQ(read_command_tail(kFeltconfUsage, "--check x").mistake, "mistaken option \"--check\"");
  // Without --check, feltconf reads the same kind of tail as a plain run.
  EXPECT_EQ(read_command_tail(kFeltconfUsage, "felt.cfg").kind, Kind::kRun);
}

// What one program does with one command line.
struct Outcome {
  // kUsage is a refusal of the command line, kReport a failure report of feltrank, kRun a rewrite
  // of the bulletins, kListing the --check listing, and kDialogue feltconf's questions ending at
  // the first one for lack of input.
  enum class Kind { kUsage, kReport, kRun, kListing, kDialogue } kind;
  std::string said;        // kUsage: the mistake; kReport: the failure's text;
  std::string diagnostic;  // kReport: the line on standard error, % for the directory
};

// A refusal whose mistake is written between the program name and "; nothing was changed".
Outcome usage(std::string mistake) { return {Outcome::Kind::kUsage, std::move(mistake), ""}; }
Outcome report(std::string text, std::string diagnostic) {
  return {Outcome::Kind::kReport, std::move(text), std::move(diagnostic)};
}
const Outcome kRuns{Outcome::Kind::kRun, "", ""};
const Outcome kLists{Outcome::Kind::kListing, "", ""};
// feltconf runs its dialogue whatever it was given; with no answers on
// standard input it ends in the first.
const Outcome kAsks{Outcome::Kind::kDialogue, "", ""};
// feltwipe's outcome in every case of ArgumentFormsForEachProgram, whatever the words.
const Outcome kWipeRefuses = usage("takes no arguments");

// Puts the temporary directory's path in place of every % in an expected text.
std::string in_directory(std::string text, const std::string& directory) {
  for (std::size_t at; (at = text.find('%')) != std::string::npos;) text.replace(at, 1, directory);
  return text;
}

// Checks one run against its expected outcome; every kind except kRun also requires the season
// files to be left as they were.
void expect_outcome(const Program& program, const Outcome& outcome, const RunWithErrors& result,
                    const TempDir& dir) {
  const std::string name(program.usage->program);
  const RunResult& run = result.run;
  switch (outcome.kind) {
    // Status 2, nothing on standard output, and on standard error the mistake followed by the
    // program's full usage.
    case Outcome::Kind::kUsage:
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(result.errors, name + ": " + outcome.said + "; nothing was changed\n" +
                                   std::string(program.usage->usage));
      expect_season_untouched(dir);
      return;
    // Status 1; the failure report goes to standard output under the FELTRANK module and its
    // diagnostic to standard error.
    case Outcome::Kind::kReport:
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(is_failure_report(run.output, outcome.said, "FELTRANK")) << run.output;
      EXPECT_EQ(result.errors, in_directory(outcome.diagnostic, dir.path()));
      expect_season_untouched(dir);
      return;
    // Both bulletins must be rebuilt from Ann's and Bob's records, so the season check is skipped
    // here.
    case Outcome::Kind::kRun:
      EXPECT_EQ(run.status, 0) << run.output << result.errors;
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(result.errors, "");
      EXPECT_EQ(read_file(dir.file("BULL.ASC")), plain_expected(kSeasonRows));
      EXPECT_EQ(read_file(dir.file("BULL.ANS")), colour_expected(kSeasonRows));
      return;
    // The listing names each file with the path it is read from or replaces, then the ranked
    // players, and writes no file.
    case Outcome::Kind::kListing:
      EXPECT_EQ(run.status, 0) << result.errors;
      EXPECT_EQ(run.output, in_directory("Configuration: FELT.CFG, read from %/FELT.CFG\n"
                                         "Player file: PLAYERIN.DAT, 2 players, read from "
                                         "%/PLAYERIN.DAT\n"
                                         "Plain-text bulletin: BULL.ASC, replaces %/BULL.ASC\n"
                                         "Colour bulletin: BULL.ANS, replaces %/BULL.ANS\n"
                                         "1. Ann  900\n"
                                         "2. Bob  500\n",
                                         dir.path()));
      EXPECT_EQ(result.errors, "");
      expect_season_untouched(dir);
      return;
    // With empty standard input, the first question is shown and the run stops there with "Input
    // past end of file" and status 1.
    case Outcome::Kind::kDialogue:
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(
          run.output.rfind("Name of CFG. File? \r\nInput past end of file in module FELTCONF", 0),
          0u)
          << run.output;
      EXPECT_EQ(result.errors,
                "feltconf: Input past end of file: standard input ended inside answer 1\n");
      expect_season_untouched(dir);
      return;
  }
}

// Every way a sysop or a script gets the arguments wrong, for each program:
// a mistaken option never runs and touches nothing, feltwipe refuses any
// argument at all (an empty one too), and a real file name still runs.
TEST(CommandOptions, ArgumentFormsForEachProgram) {
  // The diagnostic expected when feltrank gets only empty words: they count as no configuration
  // file named at all.
  const std::string no_configuration =
      "feltrank: Bad file name or number: no configuration file was named "
      "(Usage: feltrank [--check] CONFIG-FILE)\n";
  // rank is feltrank's expected outcome and conf is feltconf's; feltconf runs its dialogue for any
  // tail it does not refuse as a mistaken option.
  struct Case {
    std::vector<std::string> args;
    Outcome rank, conf;
  } cases[] = {
      // What `feltrank "$CONFIG"` gives with the variable unset: a failure
      // as before, whose diagnostic now says what is missing.
      {{""}, report("Bad file name or number", no_configuration), kAsks},
      {{"", ""}, report("Bad file name or number", no_configuration), kAsks},
      {{"-h"}, usage("mistaken option \"-h\""), usage("mistaken option \"-h\"")},
      {{"--hlep"}, usage("mistaken option \"--hlep\""), usage("mistaken option \"--hlep\"")},
      {{"--HELP"}, usage("mistaken option \"--HELP\""), usage("mistaken option \"--HELP\"")},
      {{"--help", "extra"},
       usage("mistaken option \"--help\""),
       usage("mistaken option \"--help\"")},
      {{"felt.cfg", "--dry-run"},
       usage("mistaken option \"--dry-run\""),
       usage("mistaken option \"--dry-run\"")},
      {{"felt.cfg", "--check"},
       usage("mistaken option \"--check\""),
       usage("mistaken option \"--check\"")},
      {{"./-old.cfg"}, kRuns, kAsks},
      // Words beginning with a slash are paths, as on the old platform.
      {{"/h"},
       report("File not found", "feltrank: File not found: /H (no such file in /)\n"),
       kAsks},
      {{"my felt.cfg"}, kRuns, kAsks},
      {{"--check"},
       usage("--check needs a configuration file"),
       usage("mistaken option \"--check\"")},
      {{"--check", "felt.cfg"}, kLists, usage("mistaken option \"--check\"")},
      {{"--check", "x"},
       report("File not found", "feltrank: File not found: X (no such file in %)\n"),
       usage("mistaken option \"--check\"")},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& arg : c.args) words += " [" + arg + "]";
    for (const Program& program : kPrograms) {
      // The outcome is picked by comparing usage addresses; feltwipe, the remaining program,
      // always refuses.
      const Outcome& outcome = program.usage == &kFeltrankUsage   ? c.rank
                               : program.usage == &kFeltconfUsage ? c.conf
                                                                  : kWipeRefuses;
      SCOPED_TRACE(std::string(program.usage->program) + words);
      // Each program gets a fresh directory holding the season, so one run cannot affect the next.
      TempDir dir;
      write_season(dir);
      expect_outcome(program, outcome, run_program_with_errors(dir.path(), program.path, c.args),
                     dir);
    }
  }
}

}  // namespace
}  // namespace felt::testing
