// The current local date as a text.
#pragma once

#include "common/failures/call_site.h"
#include "common/texts/text_store.h"

namespace felt {

// MM-DD-YYYY from the operating system's clock, read at each call:
// 5 January 1999 -> "01-05-1999".
Text date_text(CallSite site = CallSite::current());

}  // namespace felt
