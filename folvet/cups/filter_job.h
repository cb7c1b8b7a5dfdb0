// What a CUPS print job asks of Folvet's text filter (folvettopdf): the filter's
// arguments (job id, user, title, copies, options, optional file), the job options it
// reads (folvet-set, media / PageSize / page-size) and the paper they give. Plain data and
// parsing, no printing: the filter program turns a FilterJob into a PDF.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folvet/outputset/printer_system.h"

namespace folvet {

// The paper's size in millimetres.
struct PaperMm {
  double width = 0;
  double height = 0;
};

// The paper when neither the job nor the queue's PPD names one.
inline constexpr PaperMm kDefaultJobPaper{210, 297};
// The unprintable edge the filter leaves on every side, as the built-in PDF printer does
// (A4 gives its 200 x 287 mm printable area).
inline constexpr double kJobPaperEdgeMm = 5;

struct FilterJob {
  std::string job_id;
  std::string user;
  std::string title;
  int copies = 1;
  std::string file;              // empty: standard input
  std::string set_name;          // folvet-set; empty: "A4Port" on the job's paper
  std::optional<PaperMm> paper;  // from the job's options; nullopt: the queue's default
};

// CUPS's option text: name=value pairs separated by white space; a value may be quoted
// with "..." or '...', and "\" takes the next character as it is. A name alone means
// "true", "no" before it "false" ("nocollate" is collate=false).
std::vector<std::pair<std::string, std::string>> ParseCupsOptions(const std::string& text);

// A paper name: PPD and common names ("A4", "Letter", "B5", "A4.Fullbleed" ...), IPP
// self-describing names ("iso_a4_210x297mm", "na_letter_8.5x11in") and
// "Custom.WxH[mm|in|cm]" (points without a unit). nullopt for a name that gives no size.
std::optional<PaperMm> PaperFromName(const std::string& name);

// "*DefaultPageSize:" of a PPD's text, when it names a known paper.
std::optional<PaperMm> PpdDefaultPaper(const std::string& ppd_text);

// The filter's arguments after argv[0]: 5 or 6 of them. On a usage error or a bad option
// value nullopt, with the reason (one line, for an "ERROR:" line) in `error`.
std::optional<FilterJob> ParseFilterArguments(const std::vector<std::string>& args,
                                              std::string* error);

// The printer system of a job: one printer (the built-in PDF printer's identity) whose
// printable area is the job's paper less kJobPaperEdgeMm on each side, for every set: a
// set's own layout is kept and adapted to the paper the job prints on.
class JobPaperPrinters : public PrinterSystem {
 public:
  explicit JobPaperPrinters(PaperMm paper, PrinterIdentity identity)
      : paper_(paper), identity_(std::move(identity)) {}
  std::optional<PrinterIdentity> DefaultPrinter() override { return identity_; }
  std::optional<PrintableArea> MeasurePrintableArea(const std::string& device,
                                                    const std::optional<std::string>&) override;

 private:
  PaperMm paper_;
  PrinterIdentity identity_;
};

}  // namespace folvet
