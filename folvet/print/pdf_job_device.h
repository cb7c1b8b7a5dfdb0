// The job device that writes every page into a PDF of our own as the page ends: the
// built-in printer's "<title>.pdf" in its folder, or the job's output file. The PDF is
// written under a temporary name beside its destination and gets its name only when
// complete. A printer queue is a subclass's: it says where the queue's PDF is made and
// hands it over (this class refuses other printers). The device owns the document, its
// device context and that file for the job's length. Used by the job's thread; its lanes
// lay out pages on other threads (see PdfDc).
#pragma once

#include <memory>
#include <string>

#include "folvet/print/job_printer.h"
#include "folvet/print/pdf/pdf_document.h"
#include "folvet/print/pdf/pending_file.h"
#include "folvet/print/print_job.h"

namespace folvet {

class PdfDc;

class PdfJobDevice : public PrintJobDevice {
 public:
  explicit PdfJobDevice(JobPrinter printer);
  ~PdfJobDevice() override;

  bool StartDoc(const std::string& title, const std::string& output_file) override;
  bool StartPage() override;
  bool EndPage() override;
  bool EndDoc() override;
  void AbortDoc() override;
  platform::DeviceContext& Dc() override;
  std::unique_ptr<PrintPageLane> NewLane() override;
  bool LanesDisagree() const override;

  // The PDF the job wrote (the built-in printer's or the output file); empty for a queue.
  const std::string& written_file() const { return written_file_; }
  // Why StartDoc or EndDoc failed, for standard error.
  const std::string& error() const { return error_; }
  // The jobs started from now on write a scratch PDF that is read once right after the
  // job and removed (a filter copies it to its output): its pages are deflated at the
  // fast level and the file is not forced onto the disk.
  void set_scratch_output(bool scratch) { scratch_ = scratch; }

 protected:
  const JobPrinter& printer() const { return printer_; }
  // A job for a printer that is neither the built-in one nor a file: the folder its PDF
  // is made in, or empty with the reason in `error` when the printer cannot take it.
  virtual std::string QueueFolder(std::string* error);
  // Hands the finished PDF of such a job to its printer: empty, or the reason it failed.
  virtual std::string SubmitToQueue(const std::string& pdf_path, const std::string& title);

 private:
  JobPrinter printer_;
  std::string title_;
  // Where the finished PDF goes: the output file, or the built-in printer's folder (the
  // name is found when the job ends, so that no file made meanwhile is overwritten).
  std::string print_file_;
  std::string pdf_folder_;
  std::unique_ptr<pdf::PendingFile> pending_;
  std::string written_file_;
  std::string error_;
  bool to_queue_ = false;
  bool scratch_ = false;
  std::unique_ptr<pdf::PdfDocument> doc_;
  std::unique_ptr<PdfDc> dc_;
};

}  // namespace folvet
