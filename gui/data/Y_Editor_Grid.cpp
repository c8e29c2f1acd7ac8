/*
 * Implements TYEditor, an editor for a Y-chromosomal grid in which each sequence has a name, a
 * frequency, info fields and one repeat value per locus, and each locus has a name, a default
 * repeat and a weight. Every edit goes through Change, which copies data_ into undo_ before the
 * edit and clears saved_ when the edit succeeds; Undo restores that single snapshot. Callers pass
 * 1-based taxon, locus and field positions, which are turned into vector indices with -1. Open
 * reads through ReadYchFile and then runs CheckData, and SaveWithDialog refuses to save while
 * CheckData finds an empty or duplicate name. Problems are reported to the user through dialogs()
 * as well as through the return value.
 */
#include "Y_Editor_Grid.h"

#include "Dialogs.h"
#include "EditorNames.h"
#include "RdfMessages.h"
#include "UHelp.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

void Show(const std::string& text, DialogKind kind = DialogKind::Error) {
  dialogs().showMessage(text, kind);
}

// The number a committed cell text begins with; -1 for an empty cell; nothing when the text
// cannot be converted (no leading digit, or too large a number).
std::optional<int> CellLeadingNumber(const std::string& text) {
  // An empty cell gives -1, so callers refuse it through their range check instead of the "no
  // number" path. For example, SetFrequencyText with "" shows FrequencyRange.
  if (text.empty()) return -1;
  try {
    const int value = LeadingNumber(text);
    // A negative result from LeadingNumber is treated the same as text that cannot be converted.
    if (value < 0) return std::nullopt;
    return value;
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

// Index of the first record named like a later one, or of an empty name, in `records`.
template <class Records>
std::optional<std::pair<int, bool>> NameProblem(const Records& records) {
  // Returns the 1-based index of the first problem, plus true for an empty name or false for a
  // duplicate. The earlier record of a duplicate pair is the one reported. For example,
  // {"A","B","A"} gives {1,false}, and {"A","","B"} gives {2,true}.
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].Name.empty()) return std::pair{static_cast<int>(i) + 1, true};
    for (std::size_t j = i + 1; j < records.size(); ++j)
      if (records[j].Name == records[i].Name) return std::pair{static_cast<int>(i) + 1, false};
  }
  return std::nullopt;
}

}  // namespace

// Only the tail changes with the kind: Duplicate has no space before "is", and AddFinal says
// "reached". The count in the text is a fixed literal.
std::string YMaxTaxaMessage(TYInsertKind kind) {
  const char* tail = ") is attained. Please contact";
  if (kind == TYInsertKind::Duplicate) tail = ")is attained. Please contact";
  if (kind == TYInsertKind::AddFinal) tail = ") is reached. Please contact";
  return std::string("The maximum number of taxa (") + "30000" + tail + " Movrel for help.";
}

std::string YMaxLociMessage(TYInsertKind kind) {
  // AddFinal gets the tail with no space before "is"; every other kind gets the spaced one.
  const char* tail = kind == TYInsertKind::AddFinal ? ")is reached. Please contact"
                                                    : ") is reached. Please contact";
  return std::string("The maximum number of loci (") + "1000" + tail + " Movrel for help.";
}

const std::vector<std::string>& RepeatValueList() {
  // Built once, on the first call, as a function-local static. Entry 0 is the prompt, entries 1 to
  // 3 are the values 99, 0 and 1, and entries 4 to 100 are the values 2 to 98, making 101 entries
  // in all.
  static const std::vector<std::string> list = [] {
    std::vector<std::string> l{"Enter repeats directly with keyboard or use list below",
                               "99 = Undetermined number of repeats",
                               "0 = 0 repeats/point mutation absent/RFLP site absent",
                               "1 = 1 repeat/point mutation present/RFLP site present"};
    for (int n = 2; n <= 98; ++n)
      l.push_back(std::to_string(n) + " = " + std::to_string(n) + " repeats");
    return l;
  }();
  return list;
}

std::optional<uint8_t> RepeatEntryValue(int entry) {
  const auto& list = RepeatValueList();
  // Entry 0 (the prompt) and indices past the end give no value.
  if (entry < 1 || entry >= static_cast<int>(list.size())) return std::nullopt;
  // The value is the number the entry's text begins with. For example, entry 1 gives 99 and entry
  // 5 ("3 = 3 repeats") gives 3.
  const int value = LeadingNumber(list[static_cast<std::size_t>(entry)]);
  return static_cast<uint8_t>(value);
}

// ---------------------------------------------------------------------------------------------

template <class F>
bool TYEditor::Change(F&& change) {
  // The copy is taken before the lambda runs, because the lambda edits data_ in place.
  TDataSet before = data_;
  const bool ok = change();
  // Undo has only one level: each call replaces the previous snapshot, whether or not the change
  // succeeded.
  undo_ = std::move(before);
  // Unlike a flag kept for the window's lifetime, a change after a save makes Exit ask again, so
  // edits made after saving are not dropped without a word.
  if (ok) saved_ = false;
  return ok;
}

std::vector<uint8_t> TYEditor::DefaultRepeats() const {
  std::vector<uint8_t> repeats;
  repeats.reserve(data_.Loci.size());
  // One value per locus, in locus order, used as the repeats of a newly added taxon.
  for (const TGridLocus& l : data_.Loci) repeats.push_back(l.DefaultRepeat);
  return repeats;
}

std::string TYEditor::FreeTaxonName() const {
  return FreeRecordName("SQ", data_.Sequences);
}
std::string TYEditor::FreeLocusName() const { return FreeRecordName("CH", data_.Loci); }

// For example, CreateDataSet(2, 3, 150) clamps the weight to 99 and builds loci CH1 to CH3 and
// taxa SQ1 and SQ2. Each taxon has frequency 1 and an Undetermined value in every cell.
bool TYEditor::CreateDataSet(int taxa, int loci, int weight) {
  if (taxa < 1 || taxa > ych_limits::MaxTaxa) {
    // A count of 0 or less also shows the maximum-taxa text, because it shares this branch.
    Show(YMaxTaxaMessage(TYInsertKind::Insert));
    return false;
  }
  if (loci < 1 || loci > ych_limits::MaxLoci) {
    Show(YMaxLociMessage(TYInsertKind::Insert));
    return false;
  }
  weight = std::clamp(weight, 0, 99);
  data_ = {};
  for (int l = 1; l <= loci; ++l)
    data_.Loci.push_back(
        TGridLocus{"CH" + std::to_string(l), ych_limits::Undetermined, static_cast<uint8_t>(weight)});
  for (int t = 1; t <= taxa; ++t) {
    TGridSequence s;
    s.Name = "SQ" + std::to_string(t);
    s.Frequency = 1;
    s.Repeats.assign(static_cast<std::size_t>(loci), ych_limits::Undetermined);
    data_.Sequences.push_back(std::move(s));
  }
  // A new data set has nothing to undo to and starts out unsaved.
  undo_.reset();
  saved_ = false;
  return true;
}

std::string TYEditor::OpenFilter() const {
  return dataType_ == "ychrom" ? "Y-chromosomal data files (*.ych)|*.ych"
                               : "Y chromosomal data format (*.ych)|*.ych";
}

bool TYEditor::OpenWithDialog() {
  FileDialogRequest request;
  request.title = "Open";
  request.filter = OpenFilter();
  const std::optional<std::string> name = dialogs().openFileName(request);
  // A cancelled dialog returns false without touching the current data.
  return name && Open(*name);
}

bool TYEditor::Open(const std::string& fileName) {
  TDataSet read;
  // The file is read into a local first, so a failed read leaves data_, fileName_ and undo_ as
  // they were.
  if (!ReadYchFile(fileName, read)) return false;  // the reader showed why
  data_ = std::move(read);
  fileName_ = fileName;
  undo_.reset();
  saved_ = false;
  // Makes the next typed digit start a new value instead of extending the cell.
  newEntry_ = true;
  // Reports name problems to the user, but its result is ignored: the file stays open and Open
  // returns true.
  CheckData();
  return true;
}

// Typed digits build up a value: a fresh entry starts with the digit, and a later one appends it.
// For example, '4' then '2' gives 42, and a following '7' would make 427, which is refused while
// the cell keeps 42. Any non-digit key ends the entry; a tab ends it silently.
bool TYEditor::TypeRepeat(int taxon, int locus, char key) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  if (upper < '0' || upper > '9') {
    newEntry_ = true;
    if (upper != '\t') Show(y_editor_messages::WrongCharacterPrefix + upper);
    return false;
  }
  if (!ValidTaxon(taxon) || !ValidLocus(locus)) return false;
  const int digit = upper - '0';
  uint8_t& cell = data_.Sequences[static_cast<std::size_t>(taxon - 1)]
                      .Repeats[static_cast<std::size_t>(locus - 1)];
  // Read before newEntry_ is cleared, so that only the first digit after a reset replaces the
  // cell.
  const bool fresh = newEntry_;
  newEntry_ = false;
  return Change([&] {
    const int candidate = fresh ? digit : cell * 10 + digit;
    if (candidate > 99) {
      Show(y_editor_messages::ValueExceeds);
      return false;
    }
    cell = static_cast<uint8_t>(candidate);
    return true;
  });
}

// The value is stored without any range check.
bool TYEditor::SetRepeat(int taxon, int locus, uint8_t value) {
  if (!ValidTaxon(taxon) || !ValidLocus(locus)) return false;
  return Change([&] {
    data_.Sequences[static_cast<std::size_t>(taxon - 1)]
        .Repeats[static_cast<std::size_t>(locus - 1)] = value;
    return true;
  });
}

// Returns the 1-based position of the new taxon, or 0 on failure.
int TYEditor::AddTaxon(TYInsertKind kind, int position) {
  if (TaxaCount() >= ych_limits::MaxTaxa) {
    Show(YMaxTaxaMessage(kind));
    return 0;
  }
  TGridSequence taxon;
  // A duplicate copies the taxon's repeats, frequency and info, and goes directly after the
  // original. For example, duplicating taxon 2 of 5 puts the copy at 3.
  if (kind == TYInsertKind::Duplicate) {
    if (!ValidTaxon(position)) return 0;
    taxon = Taxon(position);
    ++position;
  } else {
    taxon.Repeats = DefaultRepeats();
    // For the other kinds, an invalid position appends the taxon at the end instead of failing.
    if (kind == TYInsertKind::AddFinal || !ValidTaxon(position)) position = TaxaCount() + 1;
  }
  // The name is chosen before the insert; a duplicate gets a fresh name rather than the copied
  // one.
  taxon.Name = FreeTaxonName();
  Change([&] {
    data_.Sequences.insert(data_.Sequences.begin() + (position - 1), std::move(taxon));
    return true;
  });
  return position;
}

bool TYEditor::DeleteTaxon(int position) {
  // The count is checked before the position, so the message appears even when the position is
  // also invalid.
  if (TaxaCount() < 2) {
    Show(y_editor_messages::CannotDeleteTaxon);
    return false;
  }
  if (!ValidTaxon(position)) return false;
  return Change([&] {
    data_.Sequences.erase(data_.Sequences.begin() + (position - 1));
    return true;
  });
}

bool TYEditor::CanAddLocus(TYInsertKind kind) const {
  if (LociCount() < ych_limits::MaxLoci) return true;
  Show(YMaxLociMessage(kind));
  return false;
}

bool TYEditor::InsertLocus(int position, uint8_t value, int weight) {
  if (!CanAddLocus(TYInsertKind::Insert)) return false;
  // A position outside 1 to count+1 appends the locus at the end.
  if (position < 1 || position > LociCount() + 1) position = LociCount() + 1;
  const TGridLocus locus{FreeLocusName(), value, static_cast<uint8_t>(std::clamp(weight, 0, 99))};
  return Change([&] {
    data_.Loci.insert(data_.Loci.begin() + (position - 1), locus);
    // The same value goes into every sequence, so all repeat rows keep the same length as Loci.
    for (TGridSequence& s : data_.Sequences) s.Repeats.insert(s.Repeats.begin() + (position - 1), value);
    return true;
  });
}

bool TYEditor::DuplicateLocus(int position) {
  if (!CanAddLocus(TYInsertKind::Duplicate) || !ValidLocus(position)) return false;
  TGridLocus locus = Locus(position);
  locus.Name = FreeLocusName();
  return Change([&] {
    // Index `position` is the slot just after the 1-based original. For example, duplicating locus
    // 2 inserts at index 2, so the copy becomes locus 3. Each sequence copies its own value.
    data_.Loci.insert(data_.Loci.begin() + position, locus);
    for (TGridSequence& s : data_.Sequences)
      s.Repeats.insert(s.Repeats.begin() + position, s.Repeats[static_cast<std::size_t>(position - 1)]);
    return true;
  });
}

bool TYEditor::DeleteLocus(int position) {
  if (LociCount() < 2) {
    Show(y_editor_messages::CannotDeleteLocus);
    return false;
  }
  if (!ValidLocus(position)) return false;
  return Change([&] {
    data_.Loci.erase(data_.Loci.begin() + (position - 1));
    // The column is removed from Loci and from every sequence together, so the lengths stay equal.
    for (TGridSequence& s : data_.Sequences) s.Repeats.erase(s.Repeats.begin() + (position - 1));
    return true;
  });
}

bool TYEditor::SetDefaultRepeat(int locus, uint8_t value) {
  if (!ValidLocus(locus)) return false;
  return Change([&] {
    data_.Loci[static_cast<std::size_t>(locus - 1)].DefaultRepeat = value;
    // Setting the default also overwrites this locus's value in every existing sequence.
    for (TGridSequence& s : data_.Sequences) s.Repeats[static_cast<std::size_t>(locus - 1)] = value;
    return true;
  });
}

bool TYEditor::RenameTaxon(int taxon, const std::string& text) {
  if (!ValidTaxon(taxon)) return false;
  return Change([&] {
    // The name is cut to TaxonNameLength and not checked for duplicates here; CheckData reports
    // duplicates on Open and before Save.
    data_.Sequences[static_cast<std::size_t>(taxon - 1)].Name =
        CutAtCharacter(text, ych_limits::TaxonNameLength);
    return true;
  });
}

// A frequency of 0, an emptied cell and one past the range are refused as the rdf editor refuses
// them, the frequency staying: the .ych import would reset each with a message of its own. A text
// that is no number says so first and is then refused like 0.
bool TYEditor::SetFrequencyText(int taxon, const std::string& text) {
  if (!ValidTaxon(taxon)) return false;
  // For example, "abc" shows BadFrequency and is then refused with FrequencyRange as 0, while "7"
  // is stored if it is within MaxFrequency.
  std::optional<int> value = CellLeadingNumber(text);
  if (!value) {
    Show(y_editor_messages::BadFrequency(Taxon(taxon).Name));
    value = 0;
  }
  if (*value < 1 || *value > rdf_limits::MaxFrequency) {
    Show(rdf_messages::FrequencyRange);
    return false;
  }
  return Change([&] {
    data_.Sequences[static_cast<std::size_t>(taxon - 1)].Frequency = *value;
    return true;
  });
}

bool TYEditor::SetInfo(int field, int taxon, const std::string& text) {
  if (!ValidTaxon(taxon) || field < 1 || field > ych_limits::InfoCount) return false;
  return Change([&] {
    data_.Sequences[static_cast<std::size_t>(taxon - 1)].Info[static_cast<std::size_t>(field - 1)] =
        CutAtCharacter(text, ych_limits::InfoLength);
    return true;
  });
}

bool TYEditor::RenameLocus(int locus, const std::string& text) {
  if (!ValidLocus(locus)) return false;
  return Change([&] {
    data_.Loci[static_cast<std::size_t>(locus - 1)].Name = CutAtCharacter(text, ych_limits::LocusNameLength);
    return true;
  });
}

// An emptied weight (and one past 99, which the mask does not let through) is refused and the
// weight stays: the file would hold -1 or the number, which the .ych import resets to 10. A text that
// is no number gives weight 0, as in the rdf editor.
bool TYEditor::SetWeightText(int locus, const std::string& text) {
  if (!ValidLocus(locus)) return false;
  std::optional<int> value = CellLeadingNumber(text);
  // The range check only runs for a converted value; "" gives -1 and is refused with WeightRange.
  if (value && (*value < 0 || *value > rdf_limits::MaxWeight)) {
    Show(y_editor_messages::WeightRange);
    return false;
  }
  if (!value) Show(y_editor_messages::BadWeight(Locus(locus).Name));
  return Change([&] {
    // Text that could not be converted reaches this point with no value, and value_or(0) stores
    // weight 0.
    data_.Loci[static_cast<std::size_t>(locus - 1)].Weight = static_cast<uint8_t>(value.value_or(0));
    return true;
  });
}

void TYEditor::CopyInfo(int field, int taxon) {
  if (!ValidTaxon(taxon) || field < 1 || field > ych_limits::InfoCount) return;
  const std::string& text = Taxon(taxon).Info[static_cast<std::size_t>(field - 1)];
  // Copying an empty field keeps the earlier clipboard text, so a later paste still inserts that
  // text.
  if (!text.empty()) infoClipboard_ = text;
}

bool TYEditor::PasteInfo(int field, int taxon) {
  // An empty clipboard pastes nothing and is not recorded as a change.
  if (infoClipboard_.empty()) return false;
  return SetInfo(field, taxon, infoClipboard_);
}

bool TYEditor::Undo() {
  if (!undo_) return false;
  // After the restore, undo_ is empty, so a second Undo returns false and there is no redo.
  data_ = std::move(*undo_);
  undo_.reset();
  saved_ = false;
  return true;
}

std::optional<TYEditor::Problem> TYEditor::CheckData() {
  // Set first and cleared only when both checks pass, so checkFailed_ stays true after any
  // problem.
  checkFailed_ = true;
  // Taxa are checked before loci and only the first problem is reported. In the returned Problem,
  // 0 marks the direction that is not involved.
  if (const auto p = NameProblem(data_.Sequences)) {
    Show(p->second ? y_editor_messages::EmptyTaxonName
                   : y_editor_messages::DuplicateTaxonName(Taxon(p->first).Name));
    return Problem{p->first, 0};
  }
  if (const auto p = NameProblem(data_.Loci)) {
    Show(p->second ? y_editor_messages::EmptyLocusName
                   : y_editor_messages::DuplicateLocusName(Locus(p->first).Name));
    return Problem{0, p->first};
  }
  checkFailed_ = false;
  return std::nullopt;
}

bool TYEditor::SaveWithDialog() {
  // Any problem found by CheckData stops the save before the file dialog opens.
  if (CheckData()) return false;
  FileDialogRequest request;
  request.title = "Save";
  request.filter = "Y chromosomal data format (*.ych)|*.ych";
  request.fileName = fileName_;
  request.defaultExt = "ych";
  const std::optional<std::string> name = dialogs().saveFileName(request);
  return name && Save(*name);
}

bool TYEditor::Save(std::string fileName) {
  ForceFileExtension("ych", fileName);
  if (!WriteYchFile(fileName, data_)) return false;  // the writer showed why
  // fileName_ and saved_ change only after the writer succeeds.
  fileName_ = fileName;
  saved_ = true;
  Show(y_editor_messages::Saved, DialogKind::Information);
  return true;
}

bool TYEditor::ConfirmExit() const {
  if (saved_) {
    Show(y_editor_messages::Completed, DialogKind::Information);
    return true;
  }
  // When the data are unsaved, the user's OK or Cancel decides whether the exit goes ahead.
  return dialogs().askOkCancel(y_editor_messages::NotSaved, DialogKind::Warning);
}
