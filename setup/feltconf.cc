#include "setup/feltconf.h"

namespace felt {

const ProgramInfo kFeltconfProgram{"FELTCONF", 0x2C14, true};

void feltconf_main_routine() { end_program(); }

}  // namespace felt
