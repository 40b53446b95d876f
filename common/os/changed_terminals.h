// The table of the terminals (POSIX) or consoles (Windows) whose modes the
// program changed, each with what its platform saved of it before the
// change, so that every exit, a signal and a console control event can put
// them back. Each platform's layer instantiates it with its own saved state:
// the termios modes it found, the console mode it found.
//
// Read by signal handlers and by the console control handler, which runs on
// a thread of its own. So the table allocates nothing, is a global that
// needs no constructor at run time (constinit), and publishes through
// lock-free atomics: an entry is filled in before it is counted, and
// counted before its terminal is changed, so a handler never puts back half
// an entry and never misses a changed terminal.
//
//   change(0, found_0, raw)   held: 0        the keyboard in raw mode
//   change(1, found_1, raw)   held: 0, 1     the screen's output raw too
//   change(0, other, raw)     held: 0, 1     0 keeps found_0
//   restore(put_back)         puts back 1, then 0; held: none
#pragma once

#include <atomic>
#include <cerrno>
#include <csignal>

namespace felt::os {

template <typename Saved>
class ChangedTerminals {
 public:
  // The keyboard, the screen and a few terminal channels. A change beyond
  // them is refused, as putting it back could not be promised.
  static constexpr int kCapacity = 8;

  // What was saved for `fd`, or nullptr while `fd` is unchanged.
  Saved* saved_of(int fd) {
    int index = index_of(fd);
    return index < 0 ? nullptr : &entries_[index].saved;
  }

  // Changes the terminal `fd` by `change()`, which gives 0 or the negated
  // errno, and gives what it gave. Unless `fd` is changed already (its
  // first saved state stays), `found` is held first, so that a handler
  // running during the change puts it back; a refused change drops it
  // again. -ENOMEM, and no change, when the table is full.
  template <typename Change>
  int change(int fd, const Saved& found, Change change) {
    int index = index_of(fd);
    bool held_here = index < 0;
    if (held_here) {
      index = hold(fd, found);
      if (index < 0) return -ENOMEM;
    }
    int result = change();
    if (result != 0 && held_here) drop(index);
    return result;
  }

  // Puts back every changed terminal by `put_back(fd, saved)`, newest
  // first, so that a terminal changed twice (the keyboard's terminal also
  // opened as a channel) ends as it was found, and forgets each one as soon
  // as it is back: a handler that interrupts this does not put it back
  // again.
  template <typename PutBack>
  void restore(PutBack put_back) {
    for (int i = count_.load(std::memory_order_acquire) - 1; i >= 0; --i) {
      Entry& entry = entries_[i];
      if (entry.held.load(std::memory_order_acquire)) {
        put_back(entry.fd, entry.saved);
        entry.held.store(0, std::memory_order_release);
      }
    }
    count_.store(0, std::memory_order_release);
  }

  // Puts back `fd` alone and forgets it; nothing while `fd` is unchanged.
  template <typename PutBack>
  void restore(int fd, PutBack put_back) {
    int index = index_of(fd);
    if (index < 0) return;
    put_back(fd, entries_[index].saved);
    drop(index);
  }

  // Puts back every changed terminal as `restore` does, for a stop: the
  // entries stay held, so that `take_up` changes them again once the
  // program is continued.
  template <typename PutBack>
  void put_back_for_stop(PutBack put_back) const {
    for (int i = count_.load(std::memory_order_acquire) - 1; i >= 0; --i) {
      const Entry& entry = entries_[i];
      if (entry.held.load(std::memory_order_acquire)) put_back(entry.fd, entry.saved);
    }
  }

  // Calls `take_up(fd, saved)` for every changed terminal, oldest first:
  // the reverse of putting them back.
  template <typename TakeUp>
  void take_up(TakeUp take_up) const {
    int count = count_.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
      const Entry& entry = entries_[i];
      if (entry.held.load(std::memory_order_acquire)) take_up(entry.fd, entry.saved);
    }
  }

 private:
  using Flag = std::atomic<std::sig_atomic_t>;
  static_assert(Flag::is_always_lock_free, "a signal handler may only read lock-free atomics");

  struct Entry {
    int fd;
    Saved saved;
    Flag held;
  };

  // The index of `fd`'s held entry, or -1.
  int index_of(int fd) const {
    int count = count_.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
      if (entries_[i].held.load(std::memory_order_acquire) && entries_[i].fd == fd) return i;
    }
    return -1;
  }

  // Fills the next entry, then counts it; its index, or -1 when full.
  int hold(int fd, const Saved& found) {
    int count = count_.load(std::memory_order_acquire);
    if (count == kCapacity) return -1;
    Entry& entry = entries_[count];
    entry.fd = fd;
    entry.saved = found;
    entry.held.store(1, std::memory_order_release);
    count_.store(count + 1, std::memory_order_release);
    return count;
  }

  // Forgets entry `index` without putting it back; the count shrinks past
  // the entries no longer held at its end.
  void drop(int index) {
    entries_[index].held.store(0, std::memory_order_release);
    int count = count_.load(std::memory_order_acquire);
    while (count > 0 && !entries_[count - 1].held.load(std::memory_order_acquire)) --count;
    count_.store(count, std::memory_order_release);
  }

  Entry entries_[kCapacity]{};
  Flag count_{0};
};

}  // namespace felt::os
