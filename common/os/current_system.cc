// The system the programs use, on every platform; each platform's layer
// gives the real one's calls.
#include "common/os/os.h"

namespace felt::os {

namespace {

System g_real_system;
System* g_current = &g_real_system;

}  // namespace

System& current_system() { return *g_current; }

System* use_system(System* system) {
  System* previous = g_current;
  g_current = system != nullptr ? system : &g_real_system;
  return previous;
}

}  // namespace felt::os
