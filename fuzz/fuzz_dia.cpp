// Fixed-column .dia diagram files, read by the drawing and time-estimation windows; a diagram read
// is saved as .fdi, which must read back as saved.
#include "Dia_File.h"
#include "FdiRoundTrip.h"
#include "FuzzDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InstallDialogs();
  const fuzz::Input input(data, size, "input.dia");
  TNetwork_Diagramm diagram;
  if (LoadDiaFile(diagram, input.path())) fuzz::CheckSavedDiagramReadsBack(diagram, TDrawOptions{});
  input.check();
  return 0;
}
