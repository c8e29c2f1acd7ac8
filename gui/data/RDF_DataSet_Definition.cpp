/*
 * Holds the taxa-by-characters data set in memory and implements its checks, distances, ambiguity
 * resolution and edits. Taxa and characters are addressed by 1-based positions; each taxon keeps
 * one state character per character column, and the loops stop at the shorter of a row and the
 * character list. Distances compare states through StatesCompatible, which uses the
 * AmbiguousStates set from SetStateSets and a fixed compatibility table. ReplaceAmbiguousStates
 * first fills ambiguous cells from each taxon's nearest neighbours, then passes whatever is left
 * to the column-count resolution. Edits check ranges and name clashes first, and report failures
 * through the shared dialogs object.
 */
#include "RDF_DataSet_Definition.h"

#include "Dialogs.h"
#include "RdfMessages.h"
#include "UHelp.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

// Which pairs of differing states cost nothing when one of them is an ambiguity code. Indexed
// [x][y] with x the state of the first taxon: the table is deliberately not symmetric.
class CompatibilityTable {
public:
  // Each row names a state and the states it is compatible with as the first taxon's state; a bit
  // set at [x][y] means compatible.
  CompatibilityTable() {
    // Sets a bit for every pair of one character from `xs` and one from `ys`.
    const auto row = [this](std::string_view xs, std::string_view ys) {
      for (char x : xs)
        for (char y : ys) table_[Index(x)].set(Index(y));
    };
    // '.' and 'N' as the first state are compatible with every state.
    for (char x : std::string_view(".N")) table_[Index(x)].set();
    // Gap, 0 and 1 are compatible only with '.' and 'N'.
    row("-01", ".N");
    row("A", ".DHMNRVW");
    row("G", ".BDKNRSV");
    row("C", ".BHMNSVY");
    row("T", ".BDHKNWY");
    row("W", ".ABDHKMNRTVY");
    row("S", ".BCDGHKMNRVY");
    row("R", ".ABDGHKMNSVW");
    row("Y", ".BCDHKMNSTVW");
    row("M", ".ABCDHNRSVWY");
    row("K", ".BDGHNRSTVWY");
    row("H", ".ABCDKMNRSTVWY");
    row("D", ".ABDGKMNRSTVWY");
    row("V", ".ABCDGKMNRSVWY");
    row("B", ".BCDGKMNRSTVWY");
  }
  bool Compatible(char x, char y) const { return table_[Index(x)][Index(y)]; }

private:
  // Goes through unsigned char so that bytes above 127 give indices 128..255 rather than negative
  // ones.
  static std::size_t Index(char c) { return static_cast<unsigned char>(c); }
  std::bitset<256> table_[256];
};

// The table is built once, on first use, as a function-local static, and shared by every data set.
const CompatibilityTable& Compatibility() {
  static const CompatibilityTable table;
  return table;
}

// The 1-based positions of the first record whose name an earlier one has, and of that earlier one.
template <class Records>
std::optional<std::pair<int, int>> FirstSameNames(const Records& records) {
  // Maps each name to the 1-based position where it first appears. For the names A, B, A the
  // result is {1, 3}.
  std::unordered_map<std::string, int> first;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto [at, added] = first.emplace(records[i].Name, static_cast<int>(i) + 1);
    if (!added) return std::pair{at->second, static_cast<int>(i) + 1};
  }
  return std::nullopt;
}

// Cuts to at most `length` bytes without splitting a UTF-8 character.
std::string Cut(const std::string& text, std::size_t length) {
  return CutAtCharacter(text, length);
}

// substr clamps to the text, so a prefix longer than the text compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Removes spaces only; tabs stay.
void RemoveBlanks(std::string& name) { std::erase(name, ' '); }

}  // namespace

// ---------------------------------------------------------------------------------------------

void Trdf_DataSet::Clear() {
  Taxa.clear();
  Characters.clear();
}

// StatesCompatible, the resolutions and the amino-acid check all read these two sets.
void Trdf_DataSet::SetStateSets(std::string_view allowed, std::string_view ambiguous) {
  AllowedStates = TCharSet(allowed);
  AmbiguousStates = TCharSet(ambiguous);
}

// ---------------------------------------------------------------------------------------------
// Checks

void Trdf_DataSet::CheckBinaryCharacters(bool& NotBinary) {
  // A caller that already knows the set is not binary skips both passes.
  if (NotBinary) return;
  constexpr char none = '\0';
  // Per column, the first two definite states seen, in taxon order; '\0' marks a slot not yet
  // filled.
  std::vector<std::array<char, 2>> codes(Characters.size(), {none, none});
  for (std::size_t c = 0; c < Characters.size(); ++c) {
    auto& [state0, state1] = codes[c];
    for (const Trdf_Sequence& taxon : Taxa) {
      if (c >= taxon.States.size()) continue;
      const char s = taxon.States[c];
      // '.', '?' and 'N' say nothing about the state, so they neither fill a slot nor count as a
      // third state.
      if (s == '.' || s == '?' || s == 'N') continue;
      if (state0 == none) {
        state0 = s;
      } else if (s != state0) {
        if (state1 == none) {
          state1 = s;
        } else if (s != state1) {
          // A third distinct state stops the check before any cell is recoded, so the data stays
          // as it was.
          NotBinary = true;
          dialogs().showMessage(rdf_messages::NotBinary(Characters[c].Name), DialogKind::Error);
          return;
        }
      }
    }
  }
  // Recodes each column: its first-seen state becomes '0' and its second becomes '1'. A column G,
  // G, T, ? becomes 0, 0, 1, ?.
  for (Trdf_Sequence& taxon : Taxa)
    for (std::size_t c = 0; c < Characters.size() && c < taxon.States.size(); ++c) {
      char& s = taxon.States[c];
      if (s == codes[c][0])
        s = '0';
      else if (s == codes[c][1])
        s = '1';
    }
}

// Returns true when no names clash. Taxa are checked before characters and only the first clash
// found is reported.
bool Trdf_DataSet::CheckDuplicateNames(bool CheckTaxa, bool CheckCharacters,
                                       bool ShowMessage) const {
  std::string message;
  if (CheckTaxa) {
    if (const auto pair = FirstSameNames(Taxa))
      message = rdf_messages::DuplicateTaxa + " " +
                rdf_messages::BothNamed("Taxa", pair->first, pair->second, Taxon(pair->first).Name);
  }
  if (message.empty() && CheckCharacters) {
    if (const auto pair = FirstSameNames(Characters))
      message = rdf_messages::DuplicateCharacters + " " +
                rdf_messages::BothNamed("Characters", pair->first, pair->second,
                                        Character(pair->first).Name);
  }
  if (message.empty()) return true;
  if (ShowMessage) dialogs().showMessage(message, DialogKind::Error);
  return false;
}

// Only the taxa and characters selected by the flags are compared. A row too short for a compared
// column does not match. When no character is compared, any taxon that is compared matches.
bool Trdf_DataSet::SequenceExists(const Trdf_Sequence& Sequence, bool IncludeInactiveTaxa,
                                  bool IncludeInactiveCharacters) const {
  for (const Trdf_Sequence& taxon : Taxa) {
    if (!IncludeInactiveTaxa && !taxon.Active) continue;
    bool same = true;
    for (std::size_t c = 0; c < Characters.size() && same; ++c) {
      if (!IncludeInactiveCharacters && !Characters[c].Active) continue;
      same = c < taxon.States.size() && c < Sequence.States.size() &&
             taxon.States[c] == Sequence.States[c];
    }
    if (same) return true;
  }
  return false;
}

// "Sequence" selects the taxa and any other kind selects the characters. The record at OwnPosition
// is skipped, so an item keeping its own name is no clash; position 0 skips none.
bool Trdf_DataSet::NameExists(std::string_view Kind, std::string_view Name, int OwnPosition) const {
  const auto exists = [&](const auto& records) {
    for (std::size_t i = 0; i < records.size(); ++i)
      if (static_cast<int>(i) + 1 != OwnPosition && records[i].Name == Name) return true;
    return false;
  };
  return Kind == "Sequence" ? exists(Taxa) : exists(Characters);
}

// ---------------------------------------------------------------------------------------------
// Distances

bool Trdf_DataSet::StatesCompatible(char x, char y) const {
  // When neither state is ambiguous, only equality makes them compatible. Otherwise 'X' on either
  // side matches anything, and the table decides the rest in [x][y] order.
  if (x == y) return true;
  if (!AmbiguousStates.Contains(x) && !AmbiguousStates.Contains(y)) return false;
  return x == 'X' || y == 'X' || Compatibility().Compatible(x, y);
}

// Adds the weight of every counted character whose states are not compatible. With weights 2 and
// 3, and rows AC and AG where C and G are both definite, the distance is 3. Columns past the
// shorter row are not compared.
int Trdf_DataSet::WeightedDistance(int a, int b, bool IncludeInactiveCharacters) const {
  const std::string& x = Taxon(a).States;
  const std::string& y = Taxon(b).States;
  const std::size_t n = std::min({Characters.size(), x.size(), y.size()});
  int distance = 0;
  for (std::size_t c = 0; c < n; ++c) {
    const Trdf_Character& character = Characters[c];
    if ((IncludeInactiveCharacters || character.Active) && !StatesCompatible(x[c], y[c]))
      distance += character.Weight;
  }
  return distance;
}

// Same as WeightedDistance, except that each incompatible column adds 1 whatever its weight.
int Trdf_DataSet::UnweightedDistance(int a, int b, bool IncludeInactiveCharacters) const {
  const std::string& x = Taxon(a).States;
  const std::string& y = Taxon(b).States;
  const std::size_t n = std::min({Characters.size(), x.size(), y.size()});
  int distance = 0;
  for (std::size_t c = 0; c < n; ++c)
    if ((IncludeInactiveCharacters || Characters[c].Active) && !StatesCompatible(x[c], y[c]))
      ++distance;
  return distance;
}

// ---------------------------------------------------------------------------------------------
// Ambiguity resolution

namespace {

// Column counters of the resolution by counts, numbered A 1, G 2, C 3, T 4, 0 5, 1 6.
constexpr std::string_view CountedStates = "AGCT01";

// States outside AGCT01, such as the ambiguity codes, fall into counter 0, which no resolution
// chooses.
int CounterOf(char s) {
  const std::size_t i = CountedStates.find(s);
  return i == std::string_view::npos ? 0 : static_cast<int>(i) + 1;
}

// The counter chosen for ambiguity code `code` from the column counts; 0 leaves the cell as it is.
int ResolveByCounts(char code, const std::array<int, 7>& count, int fallback) {
  // An upgrade moves to `other` only when its count is strictly larger, so a tie keeps the earlier
  // choice.
  enum { A = 1, G, C, T };
  const auto upgrade = [&](int chosen, int other) {
    return count[chosen] < count[other] ? other : chosen;
  };
  switch (code) {
    // Fully unknown cells take the most frequent of all six counted states, with ties going to the
    // fallback or the lower counter. For counts A 2 and G 5 the loop moves from A to G.
    case '.':
    case '?':
    case 'N': {
      int best = fallback;
      for (int k = 1; k <= 6; ++k) best = upgrade(best, k);
      return best;
    }
    case 'B': return upgrade(upgrade(G, C), T);
    // `fallback` stands where A would be: counter 1 when A is allowed, else 5, the state '0'.
    case 'D': return upgrade(count[A] < count[G] ? G : fallback, T);
    case 'H': return upgrade(count[A] < count[C] ? C : fallback, T);
    case 'V': return upgrade(count[A] < count[G] ? G : fallback, C);
    case 'K': return count[G] < count[T] ? T : G;
    case 'S': return count[G] < count[C] ? C : G;
    case 'Y': return count[C] < count[T] ? T : C;
    case 'M': return count[A] < count[C] ? C : fallback;
    case 'R': return count[A] < count[G] ? G : fallback;
    case 'W': return count[A] < count[T] ? T : fallback;
    // Other codes are not resolved, and the caller leaves the cell unchanged.
    default: return 0;
  }
}

// The symbols of the nearest-neighbour resolution, in tie-breaking order, and which of them each
// ambiguity code admits.
constexpr std::string_view NeighbourSymbols = "ABGCTRMYSWKVDH01";

// Each code admits its base letters plus the two-base codes it covers. '?' and codes outside this
// list admit nothing, so the neighbour pass never changes them.
std::string_view AdmittedSymbols(char code) {
  switch (code) {
    case 'R': return "AG";
    case 'Y': return "CT";
    case 'W': return "AT";
    case 'S': return "GC";
    case 'K': return "GT";
    case 'M': return "AC";
    case 'D': return "AGTRWK";
    case 'V': return "AGCRMS";
    case 'B': return "GCTYSK";
    case 'H': return "ACTMYW";
    case '.':
    case 'N': return NeighbourSymbols;
    default: return {};
  }
}

}  // namespace

void Trdf_DataSet::ResolveAmbiguousStatesOfTaxon(bool IncludeInactiveTaxa,
                                                 bool IncludeInactiveCharacters) {
  // A data set that allows A falls back to A; any other falls back to '0'.
  const int fallback = AllowedStates.Contains('A') ? 1 : 5;
  // Counts per column over all taxa, kept current as cells are resolved: the same as counting
  // afresh for every cell.
  std::vector<std::array<int, 7>> counts(Characters.size(), std::array<int, 7>{});
  // Columns are counted over every taxon, whatever the flags, while only the selected cells are
  // changed.
  for (const Trdf_Sequence& taxon : Taxa)
    for (std::size_t c = 0; c < Characters.size() && c < taxon.States.size(); ++c)
      ++counts[c][static_cast<std::size_t>(CounterOf(taxon.States[c]))];

  for (Trdf_Sequence& taxon : Taxa) {
    if (!IncludeInactiveTaxa && !taxon.Active) continue;
    for (std::size_t c = 0; c < Characters.size() && c < taxon.States.size(); ++c) {
      if (!IncludeInactiveCharacters && !Characters[c].Active) continue;
      char& state = taxon.States[c];
      if (!AmbiguousStates.Contains(state)) continue;
      // For a column counted A 1, G 3, an 'R' becomes G.
      const int chosen = ResolveByCounts(state, counts[c], fallback);
      if (chosen == 0) continue;
      // Moves the cell from its old counter to the chosen one, so later cells of the column see
      // the updated counts.
      --counts[c][static_cast<std::size_t>(CounterOf(state))];
      state = CountedStates[static_cast<std::size_t>(chosen - 1)];
      ++counts[c][static_cast<std::size_t>(chosen)];
    }
  }
}

// The neighbour pass repeats until a whole pass changes nothing; the count resolution then settles
// every ambiguous cell left over, with all taxa and characters included.
void Trdf_DataSet::ReplaceAmbiguousStates(bool IncludeInactiveCharacters, bool IncludeInactiveTaxa) {
  // An allowed 'Z' marks amino-acid data, for which this resolution is refused.
  if (AllowedStates.Contains('Z')) {
    dialogs().showMessage(rdf_messages::NoAminoAcidReplacement, DialogKind::Information);
    return;
  }
  const auto counts = [&](const Trdf_Character& c) { return IncludeInactiveCharacters || c.Active; };
  std::vector<int> nearest;
  std::vector<std::size_t> cells;
  bool changed = true;
  while (changed) {
    changed = false;
    for (int t = 1; t <= TaxaCount(); ++t) {
      Trdf_Sequence& taxon = Taxon(t);
      if (!IncludeInactiveTaxa && !taxon.Active) continue;
      cells.clear();
      for (std::size_t c = 0; c < Characters.size() && c < taxon.States.size(); ++c)
        if (counts(Characters[c]) && AmbiguousStates.Contains(taxon.States[c])) cells.push_back(c);
      if (cells.empty()) continue;

      // Distances are held wide: weights of many characters easily pass 16 bits.
      nearest.clear();
      int minimum = std::numeric_limits<int>::max();
      // Collects every taxon tied at the smallest weighted distance from `t`. With no other
      // counted taxon the list stays empty and no cell of `t` changes.
      for (int u = 1; u <= TaxaCount(); ++u) {
        if (u == t || (!IncludeInactiveTaxa && !Taxon(u).Active)) continue;
        const int d = WeightedDistance(t, u, IncludeInactiveCharacters);
        if (d < minimum) {
          minimum = d;
          nearest.clear();
        }
        if (d == minimum) nearest.push_back(u);
      }

      // Each ambiguous cell takes the symbol most common among the nearest taxa, among those its
      // code admits. Such a symbol may itself be an ambiguity code.
      for (std::size_t c : cells) {
        std::array<int, NeighbourSymbols.size()> tally{};
        for (int u : nearest) {
          const std::string& states = Taxon(u).States;
          if (c >= states.size()) continue;
          const std::size_t k = NeighbourSymbols.find(states[c]);
          if (k != std::string_view::npos) ++tally[k];
        }
        // Symbols are tried in their order, so a tie goes to the earlier one.
        const std::string_view admitted = AdmittedSymbols(taxon.States[c]);
        int bestCount = 0;
        char best = '\0';
        for (std::size_t k = 0; k < NeighbourSymbols.size(); ++k) {
          if (tally[k] > bestCount && admitted.find(NeighbourSymbols[k]) != std::string_view::npos) {
            bestCount = tally[k];
            best = NeighbourSymbols[k];
          }
        }
        // A cell changes only when some nearest taxon holds an admitted symbol, and any change
        // triggers another full pass.
        if (bestCount > 0) {
          taxon.States[c] = best;
          changed = true;
        }
      }
    }
  }
  ResolveAmbiguousStatesOfTaxon(true, true);
}

// ---------------------------------------------------------------------------------------------
// Editing

bool Trdf_DataSet::SetCharacterState(int TaxonPosition, int CharacterPosition, char State) {
  // Rejects a character position past this taxon's row as well as positions outside the counts.
  if (!TaxonInRange(TaxonPosition) || !CharacterInRange(CharacterPosition) ||
      static_cast<std::size_t>(CharacterPosition) > Taxon(TaxonPosition).States.size()) {
    dialogs().showMessage(rdf_messages::StateOutOfRange, DialogKind::Error);
    return false;
  }
  Taxon(TaxonPosition).States[static_cast<std::size_t>(CharacterPosition - 1)] = State;
  return true;
}

bool Trdf_DataSet::RenameCharacter(int Position, const std::string& NewName) {
  if (!CharacterInRange(Position)) return false;
  // The name is compared as it will be stored, so cutting cannot make a duplicate.
  const std::string name = Cut(NewName, rdf_limits::CharacterNameLength);
  // OwnPosition excludes the renamed character itself from the clash check.
  if (NameExists("Character", name, Position)) {
    dialogs().showMessage(rdf_messages::NameExists, DialogKind::Error);
    return false;
  }
  Character(Position).Name = name;
  return true;
}

bool Trdf_DataSet::RenameTaxon(int Position, const std::string& NewName) {
  if (!TaxonInRange(Position)) return false;
  // The name is cut before the clash check, as for characters.
  const std::string name = Cut(NewName, rdf_limits::TaxonNameLength);
  if (NameExists("Sequence", name, Position)) {
    dialogs().showMessage(rdf_messages::NameExists, DialogKind::Error);
    return false;
  }
  Taxon(Position).Name = name;
  return true;
}

// The value must lie within 1 .. MaxFrequency.
bool Trdf_DataSet::SetFrequency(int Position, int Value) {
  if (!TaxonInRange(Position)) return false;
  if (Value < 1 || Value > rdf_limits::MaxFrequency) {
    dialogs().showMessage(rdf_messages::FrequencyRange, DialogKind::Error);
    return false;
  }
  Taxon(Position).Frequency = Value;
  return true;
}

bool Trdf_DataSet::SetTaxonInfo(int Field, int Position, const std::string& Text) {
  // Field is 1-based, within 1 .. InfoCount, and the text is cut to InfoLength bytes.
  if (Field < 1 || Field > rdf_limits::InfoCount || !TaxonInRange(Position)) return false;
  Taxon(Position).Info[static_cast<std::size_t>(Field - 1)] = Cut(Text, rdf_limits::InfoLength);
  return true;
}

// Needs exactly one new state per taxon, in taxon order. A position of count + 1 appends; a
// position out of range fails without a message.
bool Trdf_DataSet::InsertCharacter(int Position, int Weight, const std::string& States,
                                   char MajorityState, const std::string& Name) {
  if (States.size() != Taxa.size()) {
    dialogs().showMessage(rdf_messages::CharacterStatesMismatch, DialogKind::Error);
    return false;
  }
  if (Weight < 0 || Weight > rdf_limits::MaxWeight) {
    dialogs().showMessage(rdf_messages::InsertWeightRange, DialogKind::Error);
    return false;
  }
  if (Position < 1 || Position > CharacterCount() + 1) return false;
  const auto at = static_cast<std::size_t>(Position - 1);
  Trdf_Character character;
  character.Name = Cut(Name, rdf_limits::CharacterNameLength);
  character.Weight = Weight;
  character.MajorityState = MajorityState;
  Characters.insert(Characters.begin() + static_cast<std::ptrdiff_t>(at), character);
  for (std::size_t i = 0; i < Taxa.size(); ++i) {
    std::string& s = Taxa[i].States;
    // A row shorter than the insertion point gets the state at its end.
    s.insert(std::min(at, s.size()), 1, States[i]);
  }
  return true;
}

bool Trdf_DataSet::DeleteCharacter(int Position) {
  if (!CharacterInRange(Position)) return false;
  // At least one character always remains.
  if (CharacterCount() == 1) {
    dialogs().showMessage(rdf_messages::LastCharacter, DialogKind::Error);
    return false;
  }
  const auto at = static_cast<std::size_t>(Position - 1);
  Characters.erase(Characters.begin() + static_cast<std::ptrdiff_t>(at));
  for (Trdf_Sequence& taxon : Taxa)
    if (at < taxon.States.size()) taxon.States.erase(at, 1);
  return true;
}

bool Trdf_DataSet::DeleteTaxon(int Position) {
  if (!TaxonInRange(Position)) return false;
  // At least one taxon always remains.
  if (TaxaCount() == 1) {
    dialogs().showMessage(rdf_messages::LastTaxon, DialogKind::Error);
    return false;
  }
  Taxa.erase(Taxa.begin() + (Position - 1));
  return true;
}

bool Trdf_DataSet::InsertTaxon(int Position, const std::string& States, const std::string& Name,
                               int Frequency) {
  // Names starting with "mv" or "sco" may be added up to the larger MaxTaxaWithMedians limit.
  const bool median = StartsWith(Name, "mv") || StartsWith(Name, "sco");
  if (TaxaCount() >= (median ? rdf_limits::MaxTaxaWithMedians : rdf_limits::MaxTaxa)) {
    dialogs().showMessage(rdf_messages::MaxTaxa, DialogKind::Error);
    return false;
  }
  if (Position < 1 || Position > TaxaCount() + 1) {
    dialogs().showMessage(rdf_messages::TaxonPosition, DialogKind::Error);
    return false;
  }
  if (States.size() != Characters.size()) {
    dialogs().showMessage(rdf_messages::TaxonLength, DialogKind::Error);
    return false;
  }
  Trdf_Sequence taxon;  // information texts start empty
  taxon.States = States;
  taxon.Name = Cut(Name, rdf_limits::TaxonNameLength);
  taxon.Frequency = Frequency;
  Taxa.insert(Taxa.begin() + (Position - 1), std::move(taxon));
  return true;
}

bool Trdf_DataSet::SetWeight(int Position, int Weight) {
  if (!CharacterInRange(Position)) return false;
  if (Weight < 0 || Weight > rdf_limits::MaxWeight) {
    dialogs().showMessage(rdf_messages::WeightRange(Weight), DialogKind::Error);
    return false;
  }
  Character(Position).Weight = Weight;
  // A weight of 0 makes the character inactive, and any other weight makes it active.
  Character(Position).Active = Weight != 0;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Whole-set operations

void Trdf_DataSet::FindEquivalentTaxa() {
  // Equality on the active characters is an equivalence, so the first taxon of each class stays
  // active and every later member points to it; hashing finds the classes without comparing pairs.
  std::unordered_map<std::string, int> first;
  // The key holds only the active columns; '\0' stands for a column the row lacks.
  std::string key;
  for (int i = 1; i <= TaxaCount(); ++i) {
    Trdf_Sequence& taxon = Taxon(i);
    key.clear();
    for (std::size_t c = 0; c < Characters.size(); ++c)
      if (Characters[c].Active) key.push_back(c < taxon.States.size() ? taxon.States[c] : '\0');
    const auto [it, inserted] = first.try_emplace(key, i);
    // The first taxon with a key stays active with Representative 0; a later one becomes inactive
    // and records that taxon's position. For rows AC, AG, AC the third points to 1.
    taxon.Active = inserted;
    taxon.Representative = inserted ? 0 : it->second;
  }
}

// After the grouping, a taxon that no other taxon points to and whose frequency is at most 1 is
// made inactive too.
void Trdf_DataSet::ApplyFrequencyCriterion() {
  FindEquivalentTaxa();
  // Indexed by 1-based position, hence one slot more than there are taxa.
  std::vector<bool> followed(Taxa.size() + 1, false);
  for (const Trdf_Sequence& taxon : Taxa)
    if (taxon.Representative > 0) followed[static_cast<std::size_t>(taxon.Representative)] = true;
  for (int i = 1; i <= TaxaCount(); ++i)
    if (Taxon(i).Frequency <= 1 && !followed[static_cast<std::size_t>(i)]) Taxon(i).Active = 0;
}

// Matches "root" in any ASCII case, as the whole name.
void Trdf_DataSet::SetRootActive(bool Active) {
  for (Trdf_Sequence& taxon : Taxa) {
    std::string upper = taxon.Name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper == "ROOT") taxon.Active = Active;
  }
}

void Trdf_DataSet::RemoveBlanksFromNames(bool CharacterNames, bool TaxonNames) {
  if (CharacterNames)
    for (Trdf_Character& c : Characters) RemoveBlanks(c.Name);
  if (TaxonNames)
    for (Trdf_Sequence& t : Taxa) RemoveBlanks(t.Name);
}

// Every state counts, ambiguity codes included. A column with no states keeps its earlier
// MajorityState.
void Trdf_DataSet::ComputeMajorityStates() {
  constexpr std::size_t maxDistinct = 10;
  for (std::size_t c = 0; c < Characters.size(); ++c) {
    std::array<char, maxDistinct> states{};
    std::array<int, maxDistinct> count{};
    std::size_t distinct = 0;
    for (const Trdf_Sequence& taxon : Taxa) {
      if (c >= taxon.States.size()) continue;
      const char s = taxon.States[c];
      std::size_t k = 0;
      while (k < distinct && states[k] != s) ++k;
      if (k == distinct) {
        // Only the first ten distinct states of a column are tallied; later new states are
        // ignored.
        if (distinct == maxDistinct) continue;
        states[distinct++] = s;
      }
      ++count[k];
    }
    if (distinct == 0) continue;
    std::size_t best = 0;
    // Strictly greater wins, so a tie goes to the state seen first.
    for (std::size_t k = 1; k < distinct; ++k)
      if (count[k] > count[best]) best = k;
    Characters[c].MajorityState = states[best];
  }
}
