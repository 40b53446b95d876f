// Times the number conversions against the standard library's on the same
// values: realistic scores (integers 0 to 10^6 and one-decimal values) and
// random floats over the whole finite range.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/numbers/number_scan.h"
#include "common/numbers/number_text.h"

namespace {

// 16384 values per kind; each benchmark walks them with i++ % kValueCount, so it cycles through
// the same set however many iterations it runs.
constexpr std::size_t kValueCount = 1 << 14;

std::vector<float> integer_scores() {
  // A fixed seed, different for each kind, gives every run and every benchmark of a kind the same
  // values.
  std::mt19937 random(1);
  std::uniform_int_distribution<int> score(0, 1000000);
  std::vector<float> values(kValueCount);
  // Every integer up to 10^6 lies below 2^24, so the float holds it exactly.
  for (float& v : values) v = static_cast<float>(score(random));
  return values;
}

std::vector<float> one_decimal_scores() {
  std::mt19937 random(2);
  std::uniform_int_distribution<int> tenths(0, 10000000);
  std::vector<float> values(kValueCount);
  // Tenths up to 10^7 divided by 10 give 0.0 to 1000000.0; for example 12345 becomes 1234.5f, and
  // most such values are only the nearest float to the decimal.
  for (float& v : values) v = static_cast<float>(tenths(random)) / 10.0f;
  return values;
}

std::vector<float> random_floats() {
  std::mt19937 random(3);
  std::vector<float> values;
  while (values.size() < kValueCount) {
    // Random bits reinterpreted as a float spread evenly over the exponents rather than over the
    // values; infinities and NaNs drawn this way are thrown away, so the loop may draw more than
    // kValueCount times.
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

// Kind 0 and kind 1 are the scores; any other kind gives random floats. This matches the three
// names in kKindNames and the range 0 to 2 of the registrations.
std::vector<float> values_of(int kind) {
  switch (kind) {
    case 0:
      return integer_scores();
    case 1:
      return one_decimal_scores();
    default:
      return random_floats();
  }
}

const char* kKindNames[] = {"integer scores", "one-decimal scores", "random floats"};

// The texts as the files hold them: our number texts without the sign blank.
std::vector<std::string> texts_of(int kind) {
  std::vector<std::string> texts;
  for (float v : values_of(kind)) {
    std::string text(felt::number_text(v).view());
    // A negative value's text starts with '-' and is kept whole; only a leading blank is cut.
    if (text[0] == ' ') text.erase(0, 1);
    texts.push_back(text);
  }
  return texts;
}

void BM_number_text(benchmark::State& state) {
  const std::vector<float> values = values_of(static_cast<int>(state.range(0)));
  state.SetLabel(kKindNames[state.range(0)]);
  std::size_t i = 0;
  for (auto _ : state) {
    felt::NumberText text = felt::number_text(values[i++ % kValueCount]);
    benchmark::DoNotOptimize(text);
  }
}

void BM_to_chars(benchmark::State& state) {
  const std::vector<float> values = values_of(static_cast<int>(state.range(0)));
  state.SetLabel(kKindNames[state.range(0)]);
  std::size_t i = 0;
  // 32 bytes is more than the shortest to_chars text of any float needs.
  char buffer[32];
  for (auto _ : state) {
    // With no format argument, to_chars writes the shortest text that reads back to the same
    // float.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, values[i++ % kValueCount]);
    benchmark::DoNotOptimize(result);
    // The result only holds a pointer into the buffer, so the buffer itself is kept from being
    // optimised away too.
    benchmark::DoNotOptimize(buffer);
  }
}

void BM_scan_single(benchmark::State& state) {
  const std::vector<std::string> texts = texts_of(static_cast<int>(state.range(0)));
  state.SetLabel(kKindNames[state.range(0)]);
  std::size_t i = 0;
  for (auto _ : state) {
    felt::ScanResult result = felt::scan_single(texts[i++ % kValueCount]);
    benchmark::DoNotOptimize(result);
  }
}

void BM_from_chars(benchmark::State& state) {
  const std::vector<std::string> texts = texts_of(static_cast<int>(state.range(0)));
  state.SetLabel(kKindNames[state.range(0)]);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& text = texts[i++ % kValueCount];
    float value;
    // The same texts as BM_scan_single's, so the two timings compare directly.
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(value);
  }
}

// DenseRange(0, 2) registers each benchmark once for each of kinds 0, 1 and 2.
BENCHMARK(BM_number_text)->DenseRange(0, 2);
BENCHMARK(BM_to_chars)->DenseRange(0, 2);
BENCHMARK(BM_scan_single)->DenseRange(0, 2);
BENCHMARK(BM_from_chars)->DenseRange(0, 2);

}  // namespace

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
