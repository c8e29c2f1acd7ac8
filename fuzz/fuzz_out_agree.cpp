// Both .out readers on the same bytes: the drawing window's and the solver's must take or refuse
// every file alike, and read the same links, each between the same two nodes, from the files
// they take. The two programs share nothing but these files.
#include "Dia_File.h"
#include "FuzzDialogs.h"
#include "FuzzInput.h"
#include "OutReader.h"

#include <algorithm>
#include <string>

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InstallDialogs();
  const fuzz::Input input(data, size, "input.out");
  TNetwork_Diagramm diagram;
  std::string windowError, solverError;
  const bool window = LoadOutFile(diagram, input.path(), &windowError);
  tesmo::Graph g;
  tesmo::NameSpace names(9, 100, false);  // as the front end makes it
  const bool solver = tesmo::parseOutFile(input.path(), g, names, solverError);
  // The one difference: the window draws the nodes of the frequency lines and refuses a file
  // without any, which the solver, needing only the links, takes.
  // (Searched for past the file's name, which differs from process to process and must not reach
  // the fuzzer's table of compared words.)
  const std::string reason = windowError.substr(std::min(windowError.size(), input.path().size()));
  const bool withoutNodes = reason.find("the file holds no frequency lines") != std::string::npos;
  if (window != solver && !(solver && withoutNodes))
    fuzz::Finding(std::string("the window ") + (window ? "takes" : "refuses (" + windowError + ")") +
                  " a file that the solver " + (solver ? "takes" : "refuses (" + solverError + ")"));
  if (window) {
    if (diagram.NodeCount() == 0) fuzz::Finding("the window takes a file without nodes, which it cannot draw");
    if (diagram.LinkCount() != g.E) fuzz::Finding("the readers read different numbers of links");
    for (int k = 1; k <= g.E; ++k) {
      const LinkType& link = diagram.Links[static_cast<std::size_t>(k - 1)];
      const tesmo::Arc& arc = g.arcs[2 * k - 1];
      if (Trimmed(link.Taxon1) != names.name(arc.tail) || Trimmed(link.Taxon2) != names.name(arc.head))
        fuzz::Finding("link " + std::to_string(k) + " joins other nodes in the two readers");
    }
  }
  input.check();
  return 0;
}
