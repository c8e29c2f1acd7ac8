// Formatted diagram files (.fdi), read by the drawing and time-estimation windows; a diagram read
// is saved again, which must read back as saved.
#include "FdiFile.h"
#include "FdiRoundTrip.h"
#include "FuzzDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InstallDialogs();
  const fuzz::Input input(data, size, "input.fdi");
  TNetwork_Diagramm diagram;
  TDrawOptions options;
  options.ShowOnlyTorso = false;
  if (ReadFdiFile(diagram, input.path(), options)) fuzz::CheckSavedDiagramReadsBack(diagram, options);
  input.check();
  return 0;
}
