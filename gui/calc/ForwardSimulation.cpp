/*
 * Checks simulation parameters and events, builds start populations (generated, read from .fsi
 * text or read from an .rdf data set), writes the .fsi form and runs the forward simulation one
 * generation at a time. Each reader clears the population first, and most failures go through
 * Fail, which empties it again and shows the message. Step fixes the per-generation order: new
 * size, resampling to that size, mutation, and on refresh generations the removal of positions no
 * one carries. base_ carries the size an event ramp starts from across generations, and sizes_
 * holds the start size followed by each generation's size.
 */
#include "ForwardSimulation.h"

#include "Dialogs.h"
#include "RDF_DataSet_Definition.h"
#include "SimulationTree.h"
#include "UHelp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

namespace {

void Show(const std::string& text, DialogKind kind = DialogKind::Error) {
  dialogs().showMessage(text, kind);
}

// Empties the population so a failed reader never leaves a partial one, shows the message, and
// returns false so callers can write `return Fail(...)`.
bool Fail(TPopulation& population, const std::string& message) {
  population.Individuals.clear();
  Show(message);
  return false;
}

// Adds `count` individuals of `sequence`, keeping the population within its limit.
bool AddIndividuals(TPopulation& population, const std::string& sequence, long long count) {
  // Compares against the room left instead of adding to the size, so the test cannot overflow:
  // with 999990 individuals a count of 9 fits and 10 does not. A negative count is not refused
  // here; callers either check it first or pass max(0, …) or max(1, …).
  if (count > MaxSimulationIndividuals - population.Size()) return false;
  population.Individuals.insert(population.Individuals.end(), static_cast<std::size_t>(count),
                                TSimSequence{sequence, 1});
  return true;
}

// True when every sequence is as long as the first; an empty population passes.
bool EqualLengths(const TPopulation& population) {
  return std::all_of(population.Individuals.begin(), population.Individuals.end(),
                     [&](const TSimSequence& s) { return s.Sequence.size() == population.Length(); });
}

}  // namespace

std::vector<std::string> TPopulation::Sequences() const {
  std::vector<std::string> sequences;
  sequences.reserve(Individuals.size());
  for (const TSimSequence& s : Individuals) sequences.push_back(s.Sequence);
  return sequences;
}

// The fields are checked in a fixed order and only the first failing one is reported; Variation
// and Sigma share one message.
std::optional<std::string> CheckSimParameters(const TSimParameters& p) {
  const auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  if (!in(p.SequenceLength, 1, 999)) return fsim_messages::SequenceLength;
  if (!in(p.YearsPerMutation, 100, 999999)) return fsim_messages::Years;
  if (!in(p.Variation, 0, 1000) || !in(p.Sigma, 1, 8)) return fsim_messages::Variation;
  if (!in(p.GenerationDuration, 10, 40)) return fsim_messages::GenerationDuration;
  if (!in(p.Generations, 1, 9999)) return fsim_messages::Generations;
  if (!in(p.Refresh, 1, 20)) return fsim_messages::Refresh;
  return std::nullopt;
}

// Duration must be 1 to 99, so the ramp in PopulationSizeForGeneration never divides by zero for a
// checked event.
std::optional<std::string> CheckSimEvents(const std::vector<SimulationEvent>& events) {
  for (const SimulationEvent& e : events)
    if (e.PopulationSize < 1 || e.PopulationSize > 999999 || e.StartGeneration < 1 ||
        e.StartGeneration > 9999 || e.Duration < 1 || e.Duration > 99)
      return fsim_messages::Events;
  return std::nullopt;
}

// Each haplotype gets the same rounded share, so the total can differ from `size`: 10 over 3 gives
// 3, 3, 3, which is 9 individuals. Fewer than one haplotype gives no counts, which
// GeneratePopulation then refuses.
std::vector<int> EqualCounts(int size, int haplotypes) {
  if (haplotypes < 1) return {};
  return std::vector<int>(static_cast<std::size_t>(haplotypes),
                          RoundEven(size / static_cast<double>(haplotypes)));
}

// Haplotype k is h positions with one '1' at position k, so 3 haplotypes are 100, 010 and 001, and
// each position is carried by exactly one haplotype. Allowed are 1 to 10 haplotypes, counts that
// are not negative and a total within MaxSimulationIndividuals.
bool GeneratePopulation(const std::vector<int>& counts, TPopulation& population) {
  population.Individuals.clear();
  const int h = static_cast<int>(counts.size());
  if (h < 1 || h > 10) return Fail(population, fsim_messages::Haplotypes);
  for (int k = 0; k < h; ++k) {
    std::string sequence(static_cast<std::size_t>(h), '0');
    sequence[static_cast<std::size_t>(k)] = '1';
    if (counts[static_cast<std::size_t>(k)] < 0 ||
        !AddIndividuals(population, sequence, counts[static_cast<std::size_t>(k)]))
      return Fail(population, fsim_messages::Frequencies);
  }
  // Too few sequences for the haplotypes round every count to 0: nothing to simulate.
  if (population.Individuals.empty()) return Fail(population, fsim_messages::PopulationSize);
  return true;
}

// Before the first ';' only '0' and '1' are kept; after it only digits count. A line without ';'
// puts every '0' and '1' into the sequence and has no count, so it gives one individual. Example:
// "0 1 1;x12" gives the sequence 011 with the count 12.
bool ReadFsiText(const std::string& text, TPopulation& population) {
  population.Individuals.clear();
  // The writer puts the root haplotype (all '0') first, with its count even when no individual
  // holds it: a first line of the root with the count 0 gives no individual, as saved, unless the
  // population would then be empty. Any other count of 0, and a count without a digit, gives one.
  std::optional<std::string> emptyRoot;
  bool first = true;
  for (const std::string& line : SplitTextLines(text)) {
    // A blank line is skipped before `first` is cleared, so blank lines at the top do not stop the
    // next line from being taken as the root.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::size_t semicolon = line.find(';');
    std::string sequence;
    long long count = 0;
    bool digits = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (i < semicolon) {
        if (c == '0' || c == '1') sequence += c;
      } else if (c >= '0' && c <= '9') {
        // The count is capped just above the limit, so a very long number fails the size check in
        // AddIndividuals instead of overflowing.
        count = std::min<long long>(count * 10 + (c - '0'), MaxSimulationIndividuals + 1LL);
        digits = true;
      }
    }
    // Only the first non-blank line can be the left-out root, and only with an explicit count of 0
    // and no '1' in it.
    const bool root = first && digits && count == 0 && sequence.find('1') == std::string::npos;
    first = false;
    if (root) {
      emptyRoot = sequence;
      continue;
    }
    // A count of 0 on any other line, or no digits at all, still gives one individual.
    if (!AddIndividuals(population, sequence, std::max(1LL, count)))
      return Fail(population, fsim_messages::PopulationSize);
  }
  // The root comes back only when it would be the whole population.
  if (emptyRoot && population.Individuals.empty()) AddIndividuals(population, *emptyRoot, 1);
  if (population.Individuals.empty()) return Fail(population, fsim_messages::PopulationSize);
  // The root left out must still be as long as the others.
  if (!EqualLengths(population) || (emptyRoot && emptyRoot->size() != population.Length()))
    return Fail(population, fsim_messages::UnequalLengths);
  return true;
}

bool ReadFsiFile(const std::string& fileName, TPopulation& population) {
  std::string text;
  if (!ReadTextFile(fileName, text))
    return Fail(population, "The file " + fileName + " cannot be opened.");
  return ReadFsiText(text, population);
}

// Reads the file with the 0/1 state sets, replaces ambiguous states, then turns every state other
// than '1' into '0'. A failed read or a data set without taxa returns false with no message of its
// own.
bool ReadRdfPopulation(const std::string& fileName, TPopulation& population) {
  population.Individuals.clear();
  Trdf_DataSet data;
  data.SetStateSets(".01?N", ".?N");
  bool error = false;
  if (!data.ReadRdfFile(fileName, error, true, "SIM", false) || error) return false;
  data.ReplaceAmbiguousStates(true, true);
  if (data.TaxaCount() == 0) return false;
  for (const Trdf_Sequence& taxon : data.Taxa) {
    // An ambiguous state left without a replacement cannot be simulated: it counts as absent.
    std::string sequence = taxon.States;
    for (char& c : sequence)
      if (c != '1') c = '0';
    // A taxon with frequency 0 or below adds no individual.
    if (!AddIndividuals(population, sequence, std::max(0, taxon.Frequency)))
      return Fail(population, fsim_messages::PopulationSize);
  }
  if (population.Individuals.empty()) return Fail(population, fsim_messages::PopulationSize);
  return true;
}

// Four-gamete test over the distinct haplotypes; duplicates are merged first because they add no
// combination. Each position gets one bitset over the distinct haplotypes. For positions p and q
// the patterns are a & b (11), a & ~b (10), ~a & b (01) and ~a & ~b (00), each masked with `all`
// so the unused high bits of the last word do not count as haplotypes. Example: haplotypes 11, 10,
// 01 and 00 show all four patterns, so the population is incompatible.
bool CompatiblePopulation(const TPopulation& population) {
  // Per position the set of distinct haplotypes carrying '1', as bit words.
  std::set<std::string> distinct;
  for (const TSimSequence& s : population.Individuals) distinct.insert(s.Sequence);
  const std::size_t length = population.Length();
  const std::size_t words = (distinct.size() + 63) / 64;
  std::vector<std::vector<uint64_t>> ones(length, std::vector<uint64_t>(words, 0));
  std::vector<uint64_t> all(words, 0);
  std::size_t h = 0;
  for (const std::string& s : distinct) {
    all[h / 64] |= uint64_t{1} << (h % 64);
    // A sequence shorter than the first has '0' at the positions it lacks.
    for (std::size_t p = 0; p < length && p < s.size(); ++p)
      if (s[p] == '1') ones[p][h / 64] |= uint64_t{1} << (h % 64);
    ++h;
  }
  for (std::size_t p = 0; p < length; ++p)
    for (std::size_t q = p + 1; q < length; ++q) {
      bool c11 = false, c10 = false, c01 = false, c00 = false;
      for (std::size_t w = 0; w < words; ++w) {
        const uint64_t a = ones[p][w], b = ones[q][w];
        c11 |= (a & b) != 0;
        c10 |= (a & ~b & all[w]) != 0;
        c01 |= (~a & b & all[w]) != 0;
        c00 |= (~a & ~b & all[w]) != 0;
      }
      if (c11 && c10 && c01 && c00) return false;
    }
  return true;
}

// One line per distinct sequence with its count, in THaplotypeTree's order, each ending in CR LF.
std::string FsiText(const TPopulation& population) {
  THaplotypeTree tree;
  tree.CollectHaplotypes(population.Sequences(), population.Length());
  std::string text;
  for (const THaplotype& h : tree.Haplotypes())
    text += h.Sequence + ";" + std::to_string(h.Count) + "\r\n";
  return text;
}

bool WriteFsiFile(const std::string& fileName, const TPopulation& population) {
  if (WriteWholeFile(fileName, FsiText(population))) return true;
  Show(fsim_messages::WriteFailed(fileName));
  return false;
}

// ---------------------------------------------------------------------------------------------

TForwardSimulation::TForwardSimulation(const TSimParameters& parameters,
                                       std::vector<SimulationEvent> events, const TPopulation& start,
                                       uint64_t seed)
    : parameters_(parameters), events_(std::move(events)), random_(seed) {
  // The start individuals are copied, so the caller's population stays unchanged. Sizes()[0] is
  // the start size, so Sizes()[g] is the size set for generation g.
  population_.Individuals = start.Individuals;
  base_ = population_.Size();
  sizes_.push_back(population_.Size());
}

double TForwardSimulation::RandomReal() {
  // The top 53 bits of the 64-bit draw times 2^-53 give an evenly spaced double in [0, 1) that
  // never reaches 1.
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

int TForwardSimulation::RandomInt(int n) {
  // n must be at least 1. The min keeps the result at n - 1 should the product round up to n.
  return std::min(n - 1, static_cast<int>(RandomReal() * n));
}

// The first event whose window StartGeneration .. StartGeneration + Duration contains the
// generation sets the size. At the event's first generation base_ becomes the current size, and
// the size moves as base_ + (target - base_) * (sin(phase) + 1) / 2, with phase running from -π/2
// to π/2. Example: base 100, target 300, duration 4, generation start + 2: the phase is 0 and the
// size is 200. With no event the size takes a random step from the current size.
int TForwardSimulation::PopulationSizeForGeneration(int generation) {
  const int n = population_.Size();
  long long result = 0;
  const auto applies = [generation](const SimulationEvent& e) {
    return e.StartGeneration <= generation && generation <= e.StartGeneration + e.Duration;
  };
  const auto event = std::find_if(events_.begin(), events_.end(), applies);
  if (event != events_.end() && event->Duration > 0) {
    if (generation == event->StartGeneration) base_ = n;
    const double phase =
        (generation - event->StartGeneration) * std::numbers::pi / event->Duration - std::numbers::pi / 2;
    result = RoundEven((event->PopulationSize - base_) * (std::sin(phase) + 1) / 2) + base_;
  } else {
    const int s = parameters_.Sigma;
    // r lies in 0 .. 8000·S - 1, so x runs from about -4·S to 4·S in steps of 0.001. The step is V
    // · exp(-x² / (2·S)) with the sign of x. With S 3 and V 50, x = 0 gives +50 and x = 3 gives 50
    // · e^-1.5, which rounds to +11.
    const int r = RandomInt(8000 * s);
    const double x = (r + 1 - 4000.0 * s) / 1000.0;
    const double sign = x >= 0 ? 1.0 : -1.0;
    result = RoundEven(parameters_.Variation * std::exp(-x * x / (2.0 * s)) * sign) + n;
    // The cap keeps the later narrowing to int in range; base_ follows the random size so that a
    // later event ramps from it.
    result = std::min<long long>(result, std::numeric_limits<int>::max());
    base_ = static_cast<int>(result);
  }
  // The floor of 2 shows its message in each generation that reaches it.
  if (result < 2) {
    result = 2;
    Show(fsim_messages::MinimumSize, DialogKind::Information);
  }
  return static_cast<int>(result);
}

// Each of the newSize draws picks an index uniformly. An individual drawn at least once stays
// where it is; each further draw is a copy written into the slot of an individual that was not
// drawn, or appended once no such slot is left. The undrawn individuals are then erased, leaving
// exactly newSize. Example: n 3, draws 2, 0, 2: slot 1 gets a copy of individual 0, a copy of
// individual 2 is appended, and the result has 4.
void TForwardSimulation::Resample(int newSize) {
  std::vector<TSimSequence>& individuals = population_.Individuals;
  const int n = population_.Size();
  // An empty population stays empty; RandomInt needs n of at least 1.
  if (n == 0) return;
  std::vector<int> draws(static_cast<std::size_t>(n), 0);
  for (int d = 0; d < newSize; ++d) ++draws[static_cast<std::size_t>(RandomInt(n))];
  for (int i = 0; i < n; ++i) individuals[static_cast<std::size_t>(i)].Alive = draws[static_cast<std::size_t>(i)] > 0;
  std::size_t dead = 0;  // dead slots are only filled, so the search never goes back
  for (int i = 0; i < n; ++i) {
    for (int c = draws[static_cast<std::size_t>(i)]; c > 1; --c) {
      while (dead < static_cast<std::size_t>(n) && individuals[dead].Alive) ++dead;
      // The sequence is copied before push_back, which may reallocate the vector and invalidate a
      // reference into it.
      const std::string copy = individuals[static_cast<std::size_t>(i)].Sequence;
      if (dead < static_cast<std::size_t>(n))
        individuals[dead] = TSimSequence{copy, 1};
      else
        individuals.push_back(TSimSequence{copy, 1});
    }
  }
  std::erase_if(individuals, [](const TSimSequence& s) { return !s.Alive; });
}

// Each individual gets L trials of probability D / L / Y, so on average D / Y mutations per
// generation: with D 20 and Y 20180 about 0.001. Each hit appends one column to every sequence,
// '1' only for the mutated individual, so each new position starts in exactly one individual and
// all sequences keep one length.
void TForwardSimulation::Mutate() {
  const double p = static_cast<double>(parameters_.GenerationDuration) / parameters_.SequenceLength /
                   parameters_.YearsPerMutation;
  std::vector<TSimSequence>& individuals = population_.Individuals;
  for (std::size_t i = 0; i < individuals.size(); ++i)
    for (int trial = 0; trial < parameters_.SequenceLength; ++trial) {
      if (RandomReal() >= p) continue;
      for (std::size_t j = 0; j < individuals.size(); ++j) individuals[j].Sequence += j == i ? '1' : '0';
    }
}

// Removes the positions that no individual carries as '1' any more, for example after resampling
// lost their only carriers. Returns at once when every position is used, which also covers an
// empty population or a length of 0.
void TForwardSimulation::DropUnusedPositions() {
  const std::size_t length = population_.Length();
  std::vector<bool> used(length, false);
  for (const TSimSequence& s : population_.Individuals)
    for (std::size_t p = 0; p < length && p < s.Sequence.size(); ++p)
      if (s.Sequence[p] == '1') used[p] = true;
  if (std::find(used.begin(), used.end(), false) == used.end()) return;
  for (TSimSequence& s : population_.Individuals) {
    std::string kept;
    kept.reserve(length);
    for (std::size_t p = 0; p < s.Sequence.size(); ++p)
      if (p < length && used[p]) kept += s.Sequence[p];
    s.Sequence = std::move(kept);
  }
}

// The counter is raised first, so the first Step is generation 1. The new size comes from the
// population before resampling, and unused positions are removed only on refresh generations, so
// sequences can grow between refreshes.
bool TForwardSimulation::Step() {
  const int generation = ++generation_;
  const int size = PopulationSizeForGeneration(generation);
  sizes_.push_back(size);
  Resample(size);
  Mutate();
  if (generation % parameters_.Refresh != 0) return false;
  DropUnusedPositions();
  return true;
}

// `refresh` is called only after a refresh generation. Without a callback every generation up to
// Parameters().Generations runs; with one, the run stops as soon as it returns false.
void TForwardSimulation::Run(const std::function<bool(int generation)>& refresh) {
  while (!Finished()) {
    if (Step() && refresh && !refresh(generation_)) return;
  }
}
