// The main routine of feltrank, and its check.
#pragma once

#include "common/program/program_frame.h"

namespace felt {

extern const ProgramInfo kFeltrankProgram;

// Runs the main routine; ends through end_program or a failure.
void feltrank_main_routine();

// feltrank --check: everything the main routine does up to the writing,
// with the same failures; then each bulletin path is checked as its open
// would take it, without creating or changing anything, and the files and
// the top ten are listed on standard output. Ends through end_program or a
// failure.
void feltrank_check_routine();

}  // namespace felt
