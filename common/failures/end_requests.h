// The two ends of a run besides a failure: the break, and a termination
// signal that arrived while a file was being written. Like a failure, each
// is thrown where it is found and caught by the program frame alone.
#pragma once

#include <string>

namespace felt {

// Thrown by the line editor when the user breaks off the dialogue; carries
// nothing, the frame writes "*Break*" and ends with exit status 130.
struct BreakRequest {};

// Thrown when a file open for output was closed and a hang-up or
// termination signal had arrived while it was open: the program ends
// before it begins another file, with exit status 128 + the signal's number.
struct TerminationRequest {
  std::string closed_file;  // the DOS form of the file just closed
};

}  // namespace felt
