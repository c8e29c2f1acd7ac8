// rdf data files and their relatives (.ami, .rmf, .sco), read by every window that opens one and
// by the rdf editor, whose data set must read back as the editor writes it.
#include "ForwardSimulation.h"
#include "FuzzDialogs.h"
#include "Median_joining.h"
#include "RDF_Editor_Grid.h"
#include "Reduced_median.h"
#include "Star_contraction.h"

namespace {

// The editor opens the file as data of `type`; what it would save must read back as it holds it
// (the default states, which no file holds, aside).
void EditorReadsBackWhatItWrites(const fuzz::Input& input, const char* type) {
  TRdfEditor editor(type);
  // Saving runs the editor's check first.
  if (!editor.Open(input.path()) || editor.CheckData()) return;
  const Trdf_DataSet& held = editor.DataSet();
  const TRdfEditorStates states = EditorStatesFor(type);
  Trdf_DataSet back;
  back.SetStateSets(states.allowed, states.ambiguous);
  bool error = false;
  if (!back.ReadRdfText(held.RdfText(true, true), error, false, "Editor", false) || error)
    fuzz::Finding(std::string("the rdf editor (") + type + ") writes a file it cannot read");
  std::vector<Trdf_Character> characters = held.Characters;
  for (std::size_t c = 0; c < characters.size() && c < back.Characters.size(); ++c)
    characters[c].MajorityState = back.Characters[c].MajorityState;
  if (back.Taxa != held.Taxa || back.Characters != characters)
    fuzz::Finding(std::string("the rdf editor (") + type + ") writes a file that reads back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InstallDialogs();
  const fuzz::Input input(data, size, "input.rdf");
  Trdf_DataSet set;
  LoadMJDataSet(set, input.path(), false, true, true);   // median joining, nucleotides
  LoadMJDataSet(set, input.path(), true, true, false);   // median joining, amino acids (.ami)
  LoadRMDataSet(set, input.path(), true);                // reduced median
  LoadStarDataSet(set, input.path(), false, true, true); // star contraction
  LoadStarDataSet(set, input.path(), true, false, true); // star contraction of an .ami/.rmf
  TPopulation population;                                // forward simulation start
  if (ReadRdfPopulation(input.path(), population)) CompatiblePopulation(population);
  for (const char* type : {"multistate", "amino", "binary"}) EditorReadsBackWhatItWrites(input, type);
  input.check();
  return 0;
}
