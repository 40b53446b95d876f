// Field bytes: which bytes of a file need a decision while the field reader
// collects a field, by the kind of the field, and how long a run of bytes
// goes on before the first of them. Every other byte, a tab too, goes into
// the field's raw text as it stands, so a run of them is taken at once.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace felt {

// What the field being collected is: its kind decides which bytes end it.
// Only a text field can be quoted; in a number field a double quote is an
// ordinary byte, so `"7"` read as a number is 0.
enum class FieldKind { kText, kQuoted, kNumber };

// The bytes that need a decision in a field of each kind. A NUL is dropped
// from every field, inside quotes too. A line feed alone is no line end
// outside quotes: it is dropped from a text field and kept in a number
// field, and a field runs on across it. The rest end the field: a comma and
// a carriage return any field that is not quoted, a blank a number field,
// the next double quote a quoted one.
constexpr std::string_view kTextDecisions{"\0\r\n,", 4};
constexpr std::string_view kQuotedDecisions{"\"\0", 2};
constexpr std::string_view kNumberDecisions{"\0\r\n, ", 5};

constexpr std::string_view decisions_of(FieldKind kind) {
  switch (kind) {
    case FieldKind::kText:
      return kTextDecisions;
    case FieldKind::kQuoted:
      return kQuotedDecisions;
    case FieldKind::kNumber:
      return kNumberDecisions;
  }
  return {};
}

// The same as a table for each kind, one look-up a byte.
using DecisionTable = std::array<bool, 256>;
constexpr DecisionTable decision_table(FieldKind kind) {
  DecisionTable table{};
  for (char c : decisions_of(kind)) table[static_cast<unsigned char>(c)] = true;
  return table;
}
inline constexpr std::array<DecisionTable, 3> kDecisionTables{decision_table(FieldKind::kText),
                                                              decision_table(FieldKind::kQuoted),
                                                              decision_table(FieldKind::kNumber)};

constexpr bool needs_decision(char c, FieldKind kind) {
  return kDecisionTables[static_cast<std::size_t>(kind)][static_cast<unsigned char>(c)];
}

// Of the bytes that need a decision in a field of `Kind`, those that end
// it: all but a NUL and, outside quotes, a line feed.
template <FieldKind Kind>
constexpr bool ends_field(char c) {
  if constexpr (Kind == FieldKind::kQuoted) {
    return c != '\0';
  } else {
    return c != '\0' && c != '\n';
  }
}

namespace field_bytes_detail {

// One look-up a byte: the first byte from `at` on that needs a decision in
// a field of `Kind`, or `end`.
template <FieldKind Kind>
inline const char* byte_run_end(const char* at, const char* end) {
  const DecisionTable& decides = kDecisionTables[static_cast<std::size_t>(Kind)];
  while (at != end && !decides[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

// The scans below look at many bytes at once for the candidates of a
// field's decisions: for a quoted field exactly its two decision bytes,
// for the others every byte below 0x0E (the line ends, the NUL, and other
// control bytes such as a tab, which decide nothing) and the comma, and in
// a number field the blank. The first candidate is looked up in the table.

// Eight bytes at a time: 0x80 in each byte of `word` that equals `byte`, 0
// in every other. Exact: no carry crosses from one byte into the next.
constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t bytes_equal(std::uint64_t word, char byte) {
  const std::uint64_t differ = word ^ (kEveryByte * static_cast<unsigned char>(byte));
  return ~(((differ & kLowSevenBits) + kLowSevenBits) | differ | kLowSevenBits);
}

// The place of the first byte of a word loaded from memory that `found`
// marks, by the byte order of the machine.
inline std::size_t first_marked_byte(std::uint64_t found) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(found)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(found)) / 8;
  }
}

// On a little-endian machine, cheaper marks that are exact only for the
// first marked byte of a word (the lowest in memory), since a false mark
// can come only from a borrow out of a lower byte that is marked rightly.
// 0x80 in each byte below `bound` (at most 0x80): in the bytes 0x41 0x00
// 0x01, the subtraction of 1 marks the NUL rightly, and its borrow marks
// the 0x01 behind it as well; only the NUL is the first mark.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t bytes_below(std::uint64_t word, unsigned char bound) {
  return (word - kEveryByte * bound) & ~word & kHighBits;
}
constexpr std::uint64_t bytes_equal_first(std::uint64_t word, char byte) {
  return bytes_below(word ^ (kEveryByte * static_cast<unsigned char>(byte)), 1);
}

constexpr unsigned char kBelowLineEnds = '\r' + 1;

template <FieldKind Kind>
constexpr std::uint64_t word_candidates(std::uint64_t word) {
  if constexpr (Kind == FieldKind::kQuoted) {
    return bytes_equal_first(word, '"') | bytes_below(word, 1);
  } else if constexpr (Kind == FieldKind::kText) {
    return bytes_below(word, kBelowLineEnds) | bytes_equal_first(word, ',');
  } else {
    return bytes_below(word, kBelowLineEnds) | bytes_equal_first(word, ',') |
           bytes_equal_first(word, ' ');
  }
}

// A word of eight bytes at a time, then a byte at a time. On a machine of
// another byte order the decision bytes are compared exactly.
template <FieldKind Kind>
inline const char* word_run_end(const char* at, const char* end) {
  const DecisionTable& decides = kDecisionTables[static_cast<std::size_t>(Kind)];
  while (end - at >= static_cast<std::ptrdiff_t>(sizeof(std::uint64_t))) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
      const std::uint64_t found = word_candidates<Kind>(word);
      if (found == 0) {
        at += sizeof word;
        continue;
      }
      at += first_marked_byte(found);
      if (Kind == FieldKind::kQuoted || decides[static_cast<unsigned char>(*at)]) return at;
      ++at;
    } else {
      const std::uint64_t found = [word]<std::size_t... I>(std::index_sequence<I...>) {
        return (bytes_equal(word, decisions_of(Kind)[I]) | ...);
      }
      (std::make_index_sequence<decisions_of(Kind).size()>());
      if (found != 0) return at + first_marked_byte(found);
      at += sizeof word;
    }
  }
  return byte_run_end<Kind>(at, end);
}

#if defined(__SSE2__)
// Sixteen bytes at a time, where the processor has SSE2 (every x86-64 one
// does): bit i set for each byte i that is a candidate.
template <FieldKind Kind>
inline unsigned vector_candidates(__m128i bytes) {
  const auto equal = [bytes](char byte) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte)); };
  __m128i found;
  if constexpr (Kind == FieldKind::kQuoted) {
    found = _mm_or_si128(equal('"'), equal('\0'));
  } else {
    // Unsigned: a byte is at most 0x0D when the smaller of it and 0x0D is it.
    const __m128i control =
        _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(kBelowLineEnds - 1)), bytes);
    found = _mm_or_si128(control, equal(','));
    if constexpr (Kind == FieldKind::kNumber) found = _mm_or_si128(found, equal(' '));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(found));
}

template <FieldKind Kind>
inline const char* vector_run_end(const char* at, const char* end) {
  const DecisionTable& decides = kDecisionTables[static_cast<std::size_t>(Kind)];
  while (end - at >= static_cast<std::ptrdiff_t>(sizeof(__m128i))) {
    const unsigned found =
        vector_candidates<Kind>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    if (found == 0) {
      at += sizeof(__m128i);
      continue;
    }
    at += static_cast<unsigned>(std::countr_zero(found));
    if (Kind == FieldKind::kQuoted || decides[static_cast<unsigned char>(*at)]) return at;
    ++at;
  }
  return byte_run_end<Kind>(at, end);
}
#endif

}  // namespace field_bytes_detail

// Where the ordinary bytes from `at` on stop in a field of `Kind`: at the
// first byte before `end` that needs a decision, or at `end`. Many bytes
// at a time; the field reader takes every run of a field through it.
//   kQuoted, `ab, c"d`  -> at the double quote
//   kText,   `ab, c"d`  -> at the comma
//   kNumber, `ab, c"d`  -> at the comma
//   kNumber, `1\t2 3`   -> at the blank (a tab is ordinary)
template <FieldKind Kind>
inline const char* ordinary_run_end(const char* at, const char* end) {
#if defined(__SSE2__)
  return field_bytes_detail::vector_run_end<Kind>(at, end);
#else
  if constexpr (std::endian::native == std::endian::little ||
                std::endian::native == std::endian::big) {
    return field_bytes_detail::word_run_end<Kind>(at, end);
  } else {
    return field_bytes_detail::byte_run_end<Kind>(at, end);
  }
#endif
}

// How many bytes at the start of `run` need no decision in a field of
// `Kind`.
template <FieldKind Kind>
inline std::size_t ordinary_run_length(std::string_view run) {
  const char* const begin = run.data();
  return static_cast<std::size_t>(ordinary_run_end<Kind>(begin, begin + run.size()) - begin);
}

}  // namespace felt
