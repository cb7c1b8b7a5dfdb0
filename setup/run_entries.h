// [Go2] entries: programs started and library routines called at the end of an
// installation (Make) or at the start of an uninstall (Erase). Programs are started
// detached without a shell; libraries are loaded, their routine called with no
// arguments, and unloaded. Failures are collected and shown together at the end.
#pragma once

#include <string>
#include <vector>

#include "setup/step_context.h"

namespace setup {

struct Go2Entry {
  std::string command;  // program with parameters, or a library
  std::string entry;    // routine name, "#CheckExist", or empty for a program
  std::string mode;     // "hide", "min", "max" ...; for "#CheckExist" the note
};

// Splits an entry at its first two ";" (missing fields are empty).
Go2Entry SplitGo2Entry(const std::string& text);

struct ProgramCommand {
  std::string program;     // as written, a quoted program keeping its quotes
  std::string parameters;  // empty when none
};
// Splits a command line into program and parameters: a quoted program ends at its
// closing quote (one is added when missing) and the parameters begin one character
// after it; an unquoted program ends at the first blank.
ProgramCommand SplitProgramCommand(const std::string& command);

// Replaces %NAME% with the environment variable NAME where one is set.
std::string ExpandEnvironmentVariables(const std::string& text);

// The show command of a program entry's mode: hide 0, min 6, max 3, otherwise 5.
int ShowCommandForMode(const std::string& mode);

// Runs [Go2] <word>0, <word>1, ... ("Make" or "Erase") of the working Setup.ini.
void RunEntries(StepContext& context, const std::string& word);

}  // namespace setup
