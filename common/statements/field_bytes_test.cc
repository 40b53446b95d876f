// The scans for the ordinary bytes of a field against a byte-at-a-time
// look-up in the decision table: each scan that this machine has must stop
// at the same byte for every kind of field, wherever the byte stands in a
// word or a vector, whatever stands before it.
#include "common/statements/field_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace felt {
namespace {

using namespace field_bytes_detail;

constexpr FieldKind kKinds[] = {FieldKind::kText, FieldKind::kQuoted, FieldKind::kNumber};

const char* name_of(FieldKind kind) {
  switch (kind) {
    case FieldKind::kText:
      return "text";
    case FieldKind::kQuoted:
      return "quoted";
    case FieldKind::kNumber:
      return "number";
  }
  return "?";
}

std::string hex(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char two[4];
    std::snprintf(two, sizeof two, "%02X ", c);
    out += two;
  }
  return out;
}

std::size_t expected_run(std::string_view run, FieldKind kind) {
  std::size_t length = 0;
  while (length < run.size() && !needs_decision(run[length], kind)) ++length;
  return length;
}

using Scan = const char* (*)(const char*, const char*);

struct NamedScan {
  const char* name;
  Scan scan;
};

template <FieldKind Kind>
std::vector<NamedScan> scans_of() {
  std::vector<NamedScan> scans = {
      {"ordinary_run_end", ordinary_run_end<Kind>},
      {"byte_run_end", byte_run_end<Kind>},
      {"word_run_end", word_run_end<Kind>},
  };
#if defined(__SSE2__)
  scans.push_back({"vector_run_end", vector_run_end<Kind>});
#endif
  return scans;
}

std::vector<NamedScan> scans_of(FieldKind kind) {
  switch (kind) {
    case FieldKind::kText:
      return scans_of<FieldKind::kText>();
    case FieldKind::kQuoted:
      return scans_of<FieldKind::kQuoted>();
    case FieldKind::kNumber:
      return scans_of<FieldKind::kNumber>();
  }
  return {};
}

// Runs every scan over `run`, placed `offset` bytes into a buffer so that
// it starts at every place of a word and a vector.
void expect_scans_agree(std::string_view run, FieldKind kind, std::size_t offset) {
  std::string buffer(offset, 'x');
  buffer.append(run);
  const char* begin = buffer.data() + offset;
  const std::size_t expected = expected_run(run, kind);
  for (const NamedScan& scan : scans_of(kind)) {
    const std::size_t got = static_cast<std::size_t>(scan.scan(begin, begin + run.size()) - begin);
    EXPECT_EQ(got, expected) << scan.name << ", " << name_of(kind) << " field, run " << hex(run)
                             << "at offset " << offset;
  }
}

TEST(FieldBytes, DecisionsOfEachKind) {
  struct {
    FieldKind kind;
    std::string_view decisions;
  } rows[] = {
      {FieldKind::kText, std::string_view("\0\r\n,", 4)},
      {FieldKind::kQuoted, std::string_view("\"\0", 2)},
      {FieldKind::kNumber, std::string_view("\0\r\n, ", 5)},
  };
  for (const auto& row : rows) {
    for (int c = 0; c < 256; ++c) {
      const bool decides = row.decisions.find(static_cast<char>(c)) != std::string_view::npos;
      EXPECT_EQ(needs_decision(static_cast<char>(c), row.kind), decides)
          << name_of(row.kind) << " field, byte " << c;
    }
  }
  // A tab and a double quote outside quotes are ordinary.
  EXPECT_EQ(ordinary_run_length<FieldKind::kNumber>("1\t2\"3 4"), 5u);
  EXPECT_EQ(ordinary_run_length<FieldKind::kText>("a b\t\"c\",d"), 7u);
  EXPECT_EQ(ordinary_run_length<FieldKind::kQuoted>("a, b\r\nc\"d"), 7u);
}

// Every byte value at every place in a run of ordinary bytes: the scans
// stop at it exactly when it needs a decision.
TEST(FieldBytes, EveryByteAtEveryPlace) {
  for (FieldKind kind : kKinds) {
    for (int c = 0; c < 256; ++c) {
      for (std::size_t at = 0; at < 40; at += (at < 20 ? 1 : 7)) {
        std::string run(40, 'a');
        run[at] = static_cast<char>(c);
        expect_scans_agree(run, kind, at % 16);
      }
    }
  }
}

// Candidates that decide nothing (a tab, a byte 0x01 that a borrow out of
// a NUL may mark), several in one word, and runs that end inside a word or
// a vector.
TEST(FieldBytes, RandomRunsOfControlBytes) {
  static const std::string kPool =
      std::string("\0\x01\t\r\n\x0c\x0e\x1a \",\x7f\x80\xff", 14) + "aZ1.-";
  std::mt19937 random(20261213);
  for (int round = 0; round < 20000; ++round) {
    std::string run;
    const std::size_t size = random() % 70;
    for (std::size_t i = 0; i < size; ++i) {
      // Mostly ordinary bytes, so that runs reach across words.
      run.push_back(random() % 4 == 0 ? kPool[random() % kPool.size()] : 'a');
    }
    for (FieldKind kind : kKinds) expect_scans_agree(run, kind, random() % 16);
  }
}

}  // namespace
}  // namespace felt
