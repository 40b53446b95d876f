// What a termination that ends a run at once must undo and say, kept where
// a signal handler (POSIX) or the console's control handler (Windows, a
// thread of its own) can read it at any moment: the new files not yet put
// in place, and the diagnostic line's pieces. Each platform's layer holds
// one of each.
//
// So nothing here allocates, the globals need no constructor at run time
// (constinit), and each entry is published through a lock-free atomic: its
// bytes are written before it is counted, and it is uncounted before they
// change, so a reader never sees half an entry.
//
//   add("/srv/bbs/.BULL.ANS.4711.new")   pending: that file
//   (SIGTERM)                            the handler removes it, exits 143
//   take("/srv/bbs/.BULL.ANS.4711.new")  after the rename: pending: none
#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>
#include <string_view>

namespace felt::os {

// Copies `text` into `buffer` of `capacity` bytes as a terminated string,
// cut to fit; gives the length copied.
inline std::size_t copy_terminated(char* buffer, std::size_t capacity, std::string_view text) {
  std::size_t length = text.size() < capacity ? text.size() : capacity - 1;
  for (std::size_t i = 0; i < length; ++i) buffer[i] = text[i];
  buffer[length] = '\0';
  return length;
}

// The new files made beside old ones and not yet put in their places.
class PendingFiles {
 public:
  // A program writes one file at a time; a few more leave room for tests.
  static constexpr int kCapacity = 8;
  static constexpr std::size_t kPathBytes = 4096;

  // Notes `path` before the file is created, so that a termination during
  // the creation removes it too. False when the table is full or the path
  // too long, and nothing is noted.
  bool add(std::string_view path) {
    if (path.size() >= kPathBytes) return false;
    for (Entry& entry : entries_) {
      if (entry.used.load(std::memory_order_acquire)) continue;
      copy_terminated(entry.path, kPathBytes, path);
      entry.used.store(1, std::memory_order_release);
      return true;
    }
    return false;
  }

  // Forgets `path`, once it is in place or removed.
  void take(std::string_view path) {
    for (Entry& entry : entries_) {
      if (entry.used.load(std::memory_order_acquire) && path == entry.path) {
        entry.used.store(0, std::memory_order_release);
      }
    }
  }

  // Calls `remove(path)` for every pending file (a terminated C string).
  template <typename Remove>
  void remove_all(Remove remove) const {
    for (const Entry& entry : entries_) {
      if (entry.used.load(std::memory_order_acquire)) remove(entry.path);
    }
  }

  // Forgets every file: a fresh start for a run.
  void clear() {
    for (Entry& entry : entries_) entry.used.store(0, std::memory_order_release);
  }

 private:
  using Flag = std::atomic<std::sig_atomic_t>;
  static_assert(Flag::is_always_lock_free, "a signal handler may only read lock-free atomics");

  struct Entry {
    char path[kPathBytes];
    Flag used;
  };
  Entry entries_[kCapacity]{};
};

// The diagnostic line of a termination, "feltrank: ended by SIGTERM; C:\BBS
// \BULL.ANS was not written", from its three pieces: the program's name
// (set once a run), the signal's name (known only in the handler) and the
// note (changed as files are opened and closed).
class EndingLine {
 public:
  static constexpr std::size_t kNoteBytes = 512;
  static constexpr std::size_t kProgramBytes = 32;
  static constexpr std::size_t kLineBytes = kProgramBytes + kNoteBytes + 64;

  void set_program(std::string_view program) { copy_terminated(program_, kProgramBytes, program); }

  // The note is unpublished while it changes: a handler then writes none.
  void set_note(std::string_view note) {
    note_length_.store(0, std::memory_order_release);
    std::size_t length = copy_terminated(note_, kNoteBytes, note);
    note_length_.store(static_cast<std::sig_atomic_t>(length), std::memory_order_release);
  }

  // Fills `line` (kLineBytes) and gives its length, line feed included.
  std::size_t compose(const char* signal_name, char* line) const {
    std::size_t at = 0;
    auto append = [&](const char* text, std::size_t most) {
      for (std::size_t i = 0; i < most && text[i] != '\0' && at < kLineBytes - 1; ++i) {
        line[at++] = text[i];
      }
    };
    append(program_, kProgramBytes);
    append(": ended by ", kLineBytes);
    append(signal_name, kLineBytes);
    append(note_, static_cast<std::size_t>(note_length_.load(std::memory_order_acquire)));
    line[at++] = '\n';
    return at;
  }

 private:
  char program_[kProgramBytes]{};
  char note_[kNoteBytes]{};
  std::atomic<std::sig_atomic_t> note_length_{0};
};

}  // namespace felt::os
