#include "rank/feltrank.h"

#include "common/channels.h"
#include "common/command_line.h"

namespace felt {

const ProgramInfo kFeltrankProgram{"FELTRANK", 0x1F2A, false};

void feltrank_main_routine() {
  open_channel(command_line_text(), 2, kDefaultRecordLength, ChannelMode::kInput);
  close_channels({2});
  end_program();
}

}  // namespace felt
