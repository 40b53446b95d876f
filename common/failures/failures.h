// The system's failures: numbers, texts, and the one way to raise them.
#pragma once

#include <cstdint>
#include <string_view>

namespace felt {

// Failure numbers that the run-time layer raises. Every number from 1 to 255
// can be raised; those without a text of their own report "Unprintable error".
enum FailureNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDuplicateDefinition = 10,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The exception that carries a failure from where it is raised to the program
// frame, which alone catches it and runs the failure path.
struct Failure {
  int number;  // 1 to 255
};

// Ends the current statement with failure `number` (1 to 255); never returns.
[[noreturn]] void raise_failure(int number);

// The text the failure report shows for `number`: its own text, or
// "Unprintable error" for a number without one.
std::string_view failure_text(int number);

}  // namespace felt
