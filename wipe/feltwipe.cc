#include "wipe/feltwipe.h"

namespace felt {

const ProgramInfo kFeltwipeProgram{"FELTWIPE", 0x3A06, false};

void feltwipe_main_routine() { end_program(); }

}  // namespace felt
