#include "folvet/quiet/program_front.h"

#include <cstdio>
#include <string>
#include <vector>

#include "folvet/app/app_settings.h"
#include "folvet/app/command_line.h"
#include "folvet/outputset/device_set_dlg.h"
#include "folvet/print/builtin_pdf_printer.h"
#include "folvet/quiet/quiet_print.h"
#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "platform/registry.h"

namespace folvet {
namespace {

// --list-sets: the stored sets, the one this run would use marked with "*".
int ListOutputSets(const std::string& chosen) {
  BuiltInPdfPrinterSystem no_printers;
  platform::AppProfile profile(platform::ProcessRegistry(), ProfileKeyPath());
  CDeviceSetDlg sets(profile, no_printers);
  // As every start does: the factory sets (and a readable "Default" the first time).
  const bool first_start = !sets.FactorySetsInstalled();
  sets.InstallFactorySets();
  if (first_start) sets.InstallReadableDefault();
  const std::string current = chosen.empty() ? std::string(kDefaultSetName) : chosen;
  for (const std::string& name : sets.ListSets())
    std::printf("%s %s\n", SameSetName(name, current) ? "*" : " ", name.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

std::optional<int> RunWithoutWindow(int& argc, char** argv, bool quiet_print) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ProgramOptions options = ParseProgramOptions(args, StandardInputHasText());
  switch (options.action) {
    case ProgramOptions::Action::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case ProgramOptions::Action::kVersion:
      std::printf("%s\n", VersionText().c_str());
      return 0;
    case ProgramOptions::Action::kUsageError:
      std::fprintf(stderr, "%s\n%s\n", options.error.c_str(),
                   res::LoadString(res::IDS_CLI_TRY_HELP).c_str());
      return 2;
    case ProgramOptions::Action::kListSets:
      return ListOutputSets(options.set);
    case ProgramOptions::Action::kRun:
      break;
  }
  // A quiet print to the built-in printer or a file needs none of the window: it reads
  // its files a window of lines at a time.
  if (options.print && quiet_print) return RunQuietPrint(options, platform::ProcessRegistry());
  return std::nullopt;
}

}  // namespace folvet
