#pragma once
// The default settings of each program of the solver's command line.

#include <string>
#include <vector>

namespace tesmo {

// Applies the defaults of program switch c ('1' to '4') to the shell. '5' and anything else are
// refused on standard error with status 1 (the log is not open yet).
void setProgramDefaults(char program);

// Applies settings given after the program's defaults ("name=value", as setAssignment). The
// script options R-first, R-order and R-last given with nothing after '=' are set empty, so that
// an empty script replaces a default one (setAssignment ignores such a text).
void applyCommandLineSettings(const char* const* texts);
void applyCommandLineSettings(const std::vector<std::string>& texts);

// The settings of program 1, "name=value", null-terminated.
extern const char* const heuristicProgramDefaults[];

// The settings of programs 2 to 4, each "name=value" with the name made of class letter, phase
// and key; null-terminated.
extern const char* const exactProgramDefaults[];

// Applied after those by programs 3 and 4, whose enumeration runs many searches.
extern const char* const enumerationProgramDefaults[];

}  // namespace tesmo
