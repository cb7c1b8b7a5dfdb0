// What a program that prints without a window does before its first PDF job and undoes
// after its last: it makes the fonts the PDF device context draws with usable in the
// process (no display is needed or shown). Make one on the main thread, before any job
// starts; it must outlive every job.
#pragma once

#include <memory>
#include <string>

namespace folvet {

class PrintFontSession {
 public:
  // Where the font system's own diagnostics go, one line each, `serious` for those that
  // say something failed. They are never written as they come: a quiet run's standard
  // error carries only what went wrong with its files.
  using Note = void (*)(bool serious, const std::string& text);

  // `argc`/`argv`: the program's, which must outlive the session. `runtime_folder`: a
  // private folder the font system may use when the process has no XDG_RUNTIME_DIR (a
  // print server's filter); empty to leave that alone.
  PrintFontSession(int& argc, char** argv, Note note, const std::string& runtime_folder = {});
  ~PrintFontSession();
  PrintFontSession(const PrintFontSession&) = delete;
  PrintFontSession& operator=(const PrintFontSession&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace folvet
