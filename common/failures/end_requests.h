// The end of a run besides a failure: the break. Like a failure, it is
// thrown where it is found and caught by the program frame alone. (A
// termination signal ends a run from its handler, os.h.)
#pragma once

namespace felt {

// Thrown by the line editor when the user breaks off the dialogue; carries
// nothing, the frame writes "*Break*" and ends with exit status 130.
struct BreakRequest {};

}  // namespace felt
