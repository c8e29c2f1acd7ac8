// Y-STR data files (.ych): opened by the STR editor, whose save must read back as the editor holds
// it, and imported into an rdf file by the calculation windows, which then read that rdf file.
#include "FuzzDialogs.h"
#include "Median_joining.h"
#include "Y_Editor_Grid.h"
#include "YchFile.h"
#include "umwandl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InstallDialogs();
  const fuzz::Input input(data, size, "input.ych");
  TDataSet table;
  ReadYchFile(input.path(), table);
  input.check();
  // Saving runs the editor's check first.
  TYEditor editor("ychrom");
  if (editor.Open(input.path()) && !editor.CheckData()) {
    TDataSet back;
    if (!ReadYchText(YchText(editor.DataSet()), back))
      fuzz::Finding("the STR editor writes a file it cannot read");
    if (back != editor.DataSet()) fuzz::Finding("the STR editor writes a file that reads back otherwise");
  }
  input.check();
  if (ImportYchFile(input.path())) {
    Trdf_DataSet set;
    LoadMJDataSet(set, input.sibling("rdf"), false, true, true);
  }
  input.check({"input.rdf"});
  return 0;
}
