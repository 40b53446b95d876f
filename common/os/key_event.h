// A key event as a Windows console's input buffer holds it, for every key
// pressed and released: the record that the operating-system layer reads
// and the console's key rule takes, in values of its own so that both are
// the same on every platform and tested everywhere.
#pragma once

#include <cstdint>

namespace felt {

// One key event as the console reports it.
struct ConsoleKeyEvent {
  bool key_down = true;            // false: the key was released
  std::uint16_t repeat_count = 1;  // a key held down: how many presses this one stands for
  std::uint16_t virtual_key = 0;   // the key, as one of the kVk values (or any other)
  char16_t character = 0;          // the UTF-16 unit the key yields; 0 for none
  std::uint32_t control_keys = 0;  // the kHeld bits: modifiers and lock keys
};

// Virtual key codes, as the console numbers them.
namespace vk {
constexpr std::uint16_t kCancel = 0x03;  // Ctrl+Break
constexpr std::uint16_t kBack = 0x08;
constexpr std::uint16_t kTab = 0x09;
constexpr std::uint16_t kReturn = 0x0D;
constexpr std::uint16_t kShift = 0x10;
constexpr std::uint16_t kControl = 0x11;
constexpr std::uint16_t kMenu = 0x12;  // Alt
constexpr std::uint16_t kPause = 0x13;
constexpr std::uint16_t kCapital = 0x14;  // Caps Lock
constexpr std::uint16_t kEscape = 0x1B;
constexpr std::uint16_t kPrior = 0x21;  // PgUp
constexpr std::uint16_t kNext = 0x22;   // PgDn
constexpr std::uint16_t kEnd = 0x23;
constexpr std::uint16_t kHome = 0x24;
constexpr std::uint16_t kLeft = 0x25;
constexpr std::uint16_t kUp = 0x26;
constexpr std::uint16_t kRight = 0x27;
constexpr std::uint16_t kDown = 0x28;
constexpr std::uint16_t kInsert = 0x2D;
constexpr std::uint16_t kDelete = 0x2E;
constexpr std::uint16_t kLeftWindows = 0x5B;
constexpr std::uint16_t kRightWindows = 0x5C;
constexpr std::uint16_t kF1 = 0x70;
constexpr std::uint16_t kF24 = 0x87;
constexpr std::uint16_t kNumLock = 0x90;
constexpr std::uint16_t kScrollLock = 0x91;
constexpr std::uint16_t kLeftShift = 0xA0;  // to 0xA5: left and right Shift, Ctrl, Alt
constexpr std::uint16_t kRightAlt = 0xA5;
}  // namespace vk

// The control-key state bits of a key event.
constexpr std::uint32_t kHeldRightAlt = 0x0001;
constexpr std::uint32_t kHeldLeftAlt = 0x0002;
constexpr std::uint32_t kHeldRightCtrl = 0x0004;
constexpr std::uint32_t kHeldLeftCtrl = 0x0008;
constexpr std::uint32_t kHeldShift = 0x0010;
constexpr std::uint32_t kNumLockOn = 0x0020;
constexpr std::uint32_t kEnhancedKey = 0x0100;  // a key of the grey cursor block

}  // namespace felt
