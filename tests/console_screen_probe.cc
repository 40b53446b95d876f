// The screen of a Windows console as the console itself holds it, for the
// screen tests under Wine (tools/wine_console_test.py) and on Windows: starts
// a program on this console, types keys into the console's input buffer as
// key events, and after each step of keys reads the window back with
// ReadConsoleOutputCharacterW, whatever a terminal around the console shows.
//
// Usage: felt_console_screen_probe SCREENS-FILE STEPS-FILE PROGRAM [ARGUMENT...]
// STEPS-FILE holds one step a line, in UTF-8: its characters are typed as
// keys, and {enter}, {bs}, {left}, {right}, {home} and {end} stand for those
// keys. A first line that begins with {shown} is no step: the rest of it is
// shown on the console before the program starts, as a shell's prompt would
// stand before it. SCREENS-FILE gets, in UTF-8 with line feeds, the screen before the
// first step and after each one:
//   == step 1: abc
//   cursor 0,22
//   Name of CFG. File?  abc
// (the window's rows with their trailing blanks cut, down to the last row
// that holds anything or the cursor), then "exit N" once the program ended
// (within 20 seconds of the last step), or "running".
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Key {
  WORD virtual_key;
  wchar_t character;
};

std::wstring wide(const std::string& utf8) {
  int length =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                        length);
  return text;
}

std::string utf8(const std::wstring& text) {
  int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                        length, nullptr, nullptr);
  return bytes;
}

// "ab{bs}" -> a, b, Backspace.
std::vector<Key> keys_of(const std::wstring& step) {
  static const struct {
    const wchar_t* name;
    Key key;
  } kNamed[] = {{L"{enter}", {VK_RETURN, L'\r'}}, {L"{bs}", {VK_BACK, L'\b'}},
                {L"{left}", {VK_LEFT, 0}},        {L"{right}", {VK_RIGHT, 0}},
                {L"{home}", {VK_HOME, 0}},        {L"{end}", {VK_END, 0}}};
  std::vector<Key> keys;
  for (std::size_t at = 0; at < step.size();) {
    bool named = false;
    for (const auto& entry : kNamed) {
      std::wstring name = entry.name;
      if (step.compare(at, name.size(), name) == 0) {
        keys.push_back(entry.key);
        at += name.size();
        named = true;
        break;
      }
    }
    if (named) continue;
    wchar_t c = step[at++];
    SHORT scan = ::VkKeyScanW(c);
    keys.push_back({static_cast<WORD>(scan == -1 ? 0 : scan & 0xFF), c});
  }
  return keys;
}

// Each key pressed and released, as a keyboard gives it.
void type_keys(HANDLE input, const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    INPUT_RECORD records[2] = {};
    for (int i = 0; i < 2; ++i) {
      records[i].EventType = KEY_EVENT;
      KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
      event.bKeyDown = i == 0;
      event.wRepeatCount = 1;
      event.wVirtualKeyCode = key.virtual_key;
      event.wVirtualScanCode = static_cast<WORD>(::MapVirtualKeyW(key.virtual_key, 0));
      event.uChar.UnicodeChar = key.character;
      bool extended = key.virtual_key >= VK_PRIOR && key.virtual_key <= VK_DOWN;
      event.dwControlKeyState = extended ? ENHANCED_KEY : 0;
    }
    DWORD written = 0;
    ::WriteConsoleInputW(input, records, 2, &written);
  }
}

// The window's rows, trailing blanks cut, and the cursor.
std::string screen_of(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output, &info)) return "no screen buffer\n";
  const SMALL_RECT& window = info.srWindow;
  int width = window.Right - window.Left + 1;
  std::vector<std::wstring> rows;
  for (SHORT row = window.Top; row <= window.Bottom; ++row) {
    std::wstring text(static_cast<std::size_t>(width), L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(output, text.data(), static_cast<DWORD>(width),
                                  COORD{window.Left, row}, &read);
    text.resize(read);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\0')) text.pop_back();
    rows.push_back(text);
  }
  int cursor_row = info.dwCursorPosition.Y - window.Top;
  std::size_t last = static_cast<std::size_t>(cursor_row < 0 ? 0 : cursor_row);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (!rows[row].empty() && row > last) last = row;
  }
  std::string shown = "cursor " + std::to_string(cursor_row) + "," +
                      std::to_string(info.dwCursorPosition.X - window.Left) + "\n";
  for (std::size_t row = 0; row <= last && row < rows.size(); ++row) {
    shown += utf8(rows[row]) + "\n";
  }
  return shown;
}

// Waits until the program took every key typed and the screen has stood
// still for a while: a redraw is a single write, but the program may take a
// moment to start or to read the keys.
std::string settled_screen(HANDLE input, HANDLE output, HANDLE process) {
  constexpr DWORD kStillMs = 400;
  constexpr DWORD kLongestMs = 15000;
  DWORD start = ::GetTickCount();
  std::string shown = screen_of(output);
  DWORD still_since = ::GetTickCount();
  while (::GetTickCount() - start < kLongestMs) {
    ::Sleep(25);
    DWORD pending = 0;
    ::GetNumberOfConsoleInputEvents(input, &pending);
    std::string now = screen_of(output);
    if (now != shown || pending > 0) {
      shown = now;
      still_since = ::GetTickCount();
    } else if (::GetTickCount() - still_since >= kStillMs) {
      break;
    }
    if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0 && pending == 0) break;
  }
  return shown;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr || count < 4) {
    std::fputs("usage: felt_console_screen_probe SCREENS-FILE STEPS-FILE PROGRAM [ARGUMENT...]\n",
               stderr);
    return 2;
  }
  FILE* steps_file = ::_wfopen(arguments[2], L"rb");
  FILE* screens = ::_wfopen(arguments[1], L"wb");
  if (steps_file == nullptr || screens == nullptr) {
    std::fputs("felt_console_screen_probe: cannot open the files\n", stderr);
    return 2;
  }
  std::vector<std::wstring> steps;
  std::string line;
  for (int c; (c = std::fgetc(steps_file)) != EOF;) {
    if (c == '\n') {
      steps.push_back(wide(line));
      line.clear();
    } else if (c != '\r') {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) steps.push_back(wide(line));
  std::fclose(steps_file);

  // The program's command line: each argument quoted as it came.
  std::wstring command;
  for (int i = 3; i < count; ++i) {
    if (!command.empty()) command += L' ';
    command += L'"';
    command += arguments[i];
    command += L'"';
  }
  HANDLE input =
      ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE output =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  const std::wstring kShown = L"{shown}";
  if (!steps.empty() && steps.front().compare(0, kShown.size(), kShown) == 0) {
    std::wstring before = steps.front().substr(kShown.size());
    DWORD written = 0;
    ::WriteConsoleW(output, before.data(), static_cast<DWORD>(before.size()), &written, nullptr);
    steps.erase(steps.begin());
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
    std::fprintf(screens, "cannot start the program: error %lu\n", ::GetLastError());
    std::fclose(screens);
    return 2;
  }
  std::string shown = "== start\n" + settled_screen(input, output, started.hProcess);
  for (std::size_t step = 0; step < steps.size(); ++step) {
    type_keys(input, keys_of(steps[step]));
    shown += "== step " + std::to_string(step + 1) + ": " + utf8(steps[step]) + "\n";
    shown += settled_screen(input, output, started.hProcess);
  }
  DWORD status = 0;
  if (::WaitForSingleObject(started.hProcess, 20000) == WAIT_OBJECT_0 &&
      ::GetExitCodeProcess(started.hProcess, &status)) {
    shown += "exit " + std::to_string(status) + "\n";
  } else {
    shown += "running\n";
    ::TerminateProcess(started.hProcess, 1);
  }
  std::fwrite(shown.data(), 1, shown.size(), screens);
  std::fclose(screens);
  return 0;
}
