/*
 * Formats the system's local date as MM-DD-YYYY; the remainders keep the text within the 16-byte
 * buffer.
 */
#include "common/services/date_text.h"

#include <cstdio>

#include "common/os/os.h"

namespace felt {

Text date_text(CallSite site) {
  note_call_site(site);
  os::LocalDate date = os::current_system().local_date();
  char bytes[16];
  std::snprintf(bytes, sizeof bytes, "%02d-%02d-%04d", date.month % 100, date.day % 100,
                date.year % 10000);
  return make_text(bytes);
}

}  // namespace felt
