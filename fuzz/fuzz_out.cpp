// The drawing window's .out reader (networks of median joining and reduced median).
#include "Dia_File.h"
#include "FuzzDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InstallDialogs();
  const fuzz::Input input(data, size, "input.out");
  TNetwork_Diagramm diagram;
  std::string error;
  if (!LoadOutFile(diagram, input.path(), &error)) {
    if (error.empty()) fuzz::Finding("the .out reader failed without saying why");
  } else if (diagram.NodeCount() == 0 || diagram.LinkCount() == 0) {
    // The window would refuse it with no reason given.
    fuzz::Finding("the .out reader takes a file without nodes or links");
  }
  input.check();
  return 0;
}
