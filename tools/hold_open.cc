// A Windows program that holds a file open the way another program (the
// game, a caller's download, an editor) may: for reading, sharing reading
// and writing but not its deletion, so that the file cannot be replaced in
// one step. It creates SIGNAL_FILE once the file is open, and lets the file
// go when its standard input ends. tools/windows_test.sh runs it under Wine
// beside feltrank.
// Usage: hold_open.exe FILE SIGNAL_FILE
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  HANDLE held = ::CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  ::CloseHandle(held);
  while (std::getchar() != EOF) {
  }
  ::CloseHandle(file);
  return 0;
}
