// The device context of print jobs: draws straight into the pages of a PDF of our own
// (fonts embedded as subsets, one text object per line) while measuring exactly as the
// painter's context does on a 1200-dpi printer, with the fonts of fonts/font_engine.h
// (no Qt). Device units are 1/1200 inch from the printable area's top-left corner. The context owns
// the page being drawn and, with its lanes, the fonts; the caller owns the document and ends it
// with Finish.
//
// Pages may be laid out on several threads: the document's context (the one made with
// the document, used by the document's thread) makes a lane for each other thread
// (NewLane). A lane has its own page, measuring surface and glyph caches and shares the
// job's fonts with its maker under a lock; the pages it ends are taken (TakePage) and
// handed to the document's context (AddPage) in job order by the document's thread, which
// alone writes to the document: it numbers the fonts and writes each page's resources.
// Each page names its fonts in the order it shows them, and what the fonts keep (which
// glyph stands for which text, how wide a fitted glyph is) is what the first page in job
// order gave them, so the PDF is the same whatever the number of threads. Where that
// cannot be kept (a face that becomes a Type3 font, whose codes are given in the order of
// use; a glyph fitted to two widths), needs_one_thread() says so and the job must be laid
// out again on one thread.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "folvet/print/fonts/font_engine.h"
#include "folvet/print/job_printer.h"
#include "folvet/print/pdf/page_content.h"
#include "folvet/print/pdf/pdf_document.h"
#include "folvet/print/pdf/pdf_font.h"
#include "platform/dc.h"
#include "platform/status.h"

namespace folvet {

class PdfDc : public platform::DeviceContext {
 public:
  static constexpr int kDpi = 1200;
  // Pages of `paper` (its size and printable area in points). `doc` must be open and
  // outlive the context.
  PdfDc(pdf::PdfDocument* doc, const PaperPoints& paper);
  ~PdfDc() override;

  // A context for another thread that lays out pages of this one's job.
  std::unique_ptr<PdfDc> NewLane();

  // Starts the page that is `order`th in the job (from 0; by default the one after the
  // last page started).
  void StartPage(long long order = -1);
  // The document's context writes the page drawn since StartPage into the document; a
  // lane keeps it for TakePage.
  void EndPage();
  // A page a lane laid out: its content, its fonts (the content's /F1, /F2...) and its
  // pictures (/Im1, /Im2...).
  struct FinishedPage {
    struct Picture {
      std::string dict;
      std::string data;
    };
    std::string content;
    std::vector<pdf::PdfFont*> fonts;
    std::vector<Picture> pictures;
  };
  // The page the lane ended last (once).
  FinishedPage TakePage();
  // Writes a lane's page into the document (the document's context, on its thread).
  void AddPage(FinishedPage page);
  // A lane met what only a job laid out in order can print the same way every time.
  bool needs_one_thread() const { return fonts_->one_thread_only; }
  // Writes the fonts and the document's closing parts.
  platform::Status Finish(const std::string& title);

  using DeviceContext::DPtoLP;
  using DeviceContext::LPtoDP;
  void SetMapMode(platform::MapMode mode) override;
  platform::MapMode GetMapMode() const override { return mapping_.mode; }
  void SetViewportOrg(platform::Point origin) override { mapping_.viewport_org = origin; }
  platform::Point GetViewportOrg() const override { return mapping_.viewport_org; }
  platform::Point LPtoDP(platform::Point p) const override { return mapping_.LPtoDP(p); }
  platform::Point DPtoLP(platform::Point p) const override { return mapping_.DPtoLP(p); }
  platform::Rect GetClipBox() const override;
  platform::BkMode SetBkMode(platform::BkMode mode) override;
  platform::ColorRef SetTextColor(platform::ColorRef color) override;
  platform::Pen SelectPen(const platform::Pen& pen) override;
  platform::LogFont SelectFont(const platform::LogFont& font) override;
  platform::TextMetrics GetTextMetrics() const override;
  platform::Size GetTextExtent(const std::string& utf8) const override;
  void MoveTo(platform::Point p) override;
  void LineTo(platform::Point p) override;
  void FillRect(const platform::Rect& rect, platform::ColorRef color) override;
  int DrawText(const std::string& utf8, platform::Rect* rect, unsigned format) override;
  void DrawGlyphRun(const std::vector<platform::CellGlyph>& glyphs) override;
  void BitBlt(platform::Point dest, const platform::Picture& picture) override;
  void StretchBlt(const platform::Rect& dest, const platform::Picture& picture) override;
  void PlayMetafile(const platform::Picture& picture, const platform::Rect& dest) override;

 private:
  // A rectangle in device units.
  struct Box {
    double x = 0, y = 0, width = 0, height = 0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool operator==(const Box& o) const {
      return x == o.x && y == o.y && width == o.width && height == o.height;
    }
  };
  // The selected font on this device: what it asks for, the face it draws with (opened by
  // this context) and what the face lacks.
  struct Selected {
    platform::FontRequest request;
    fonts::SizedFace* face = nullptr;  // null when no font is installed at all
    double hscale = 100;               // horizontal scaling in percent
    bool embolden = false, slant = false;
  };
  const Selected& Current() const;
  // The face `id` at the size and stretch of `request`, opened once by this context.
  fonts::SizedFace* FaceAt(const fonts::FaceId& id, int pixel_size, int stretch) const;
  // The face that draws `c` in the selected font: its own, else the fallback's; with the
  // glyph (0 when no face has the character).
  fonts::SizedFace* FaceFor(char32_t c, std::uint32_t* gid) const;
  pdf::SyntheticStyle Synthetic(const Selected& font) const;

  struct BodyGlyph {
    pdf::PdfFont* font = nullptr;  // null: the body font lacks it
    bool fit_done = false;
    std::uint32_t gid = 0;
    double advance = 0;         // the glyph's own, in device units
    double fitted_advance = 0;  // its advance in the document's font once fitted
    pdf::GlyphCode code;        // what pages write for it, once fitted
  };
  BodyGlyph& Lookup(const std::string& text);
  // The document's font for glyph `gid` of `face`, noted as used for `text`; a face whose
  // widths fit the cells when `fitted`.
  pdf::PdfFont* UseGlyph(const fonts::SizedFace& face, std::uint32_t gid,
                         const std::u16string& text, bool fitted = false);
  // Called with the fonts locked.
  pdf::PdfFont* NewFont(const fonts::SizedFace& face, const std::string& key, bool fitted,
                        bool type3);
  // Text placed the way the painter's drawText(rect, flags, text) places it, in device
  // units: its lines' glyphs (in the document's fonts, already noted as used), what an
  // opaque background fills behind each line and where its decorations go.
  struct LaidLine {
    Box behind;
    std::vector<pdf::PlacedGlyph> glyphs;
    std::vector<pdf::GlyphCode> codes;  // of the glyphs, which point at them
    double left = 0, right = 0, baseline = 0;
  };
  struct LaidText {
    std::string text;
    platform::FontRequest font;
    Box box;
    unsigned format = 0;
    double height = 0;
    bool clip = false;
    std::vector<LaidLine> lines;
  };
  // One line of text measured: its characters with their faces, glyphs and x positions.
  struct MeasuredChar {
    char32_t c = 0;
    fonts::SizedFace* face = nullptr;
    std::uint32_t gid = 0;
    double x = 0;
  };
  struct MeasuredLine {
    std::vector<MeasuredChar> chars;
    double width = 0;
    double y = 0;  // top, from the block's top
  };
  // The lines of `utf8` as drawText breaks and places them (CR and tab as blanks, LF a line
  // break, or a blank on a single line): no wrapping, trailing blanks counted, lines on
  // whole pixels one leading apart. Returns the block's height.
  double MeasureLines(const std::string& utf8, unsigned format,
                      std::vector<MeasuredLine>* lines) const;
  // The layout of `text` in `box`; the same object as last time for text, font, box and
  // format met recently (the header's and footer's fields come again on every page).
  const LaidText& LayOut(const std::string& text, const Box& box, unsigned format);
  // Lays out and draws text the way drawText(rect, flags, text) places it. Returns the
  // height of the text in device units.
  double DrawLaidOut(const std::string& text, const Box& box, unsigned format);
  void Decorate(const Selected& font, double x1, double x2, double baseline);
  Box ToDevice(const platform::Rect& r) const;

  // The fonts of a job, shared by the contexts laying out its pages.
  struct JobFonts {
    std::mutex mutex;
    std::vector<std::unique_ptr<pdf::PdfFont>> fonts;
    std::unordered_map<std::string, pdf::PdfFont*> font_by_key;
    std::unordered_map<std::string, std::shared_ptr<pdf::TrueTypeProgram>> programs;
    bool lanes = false;  // pages are laid out on more than one context
    std::atomic<bool> one_thread_only{false};
  };
  PdfDc(std::shared_ptr<JobFonts> fonts, const PaperPoints& paper);

  pdf::PdfDocument* doc_ = nullptr;  // null in a lane
  std::shared_ptr<JobFonts> fonts_;
  PaperPoints paper_;
  platform::Mapping mapping_;
  pdf::PageContent content_;
  bool in_page_ = false;
  long long order_ = -1;  // of the page being drawn
  FinishedPage finished_;
  std::string resources_;  // the last page's resource dictionary and its object
  int resources_id_ = 0;

  platform::BkMode bk_mode_ = platform::BkMode::kOpaque;
  platform::ColorRef text_color_ = 0;
  platform::Pen pen_;
  platform::Point position_;
  platform::LogFont font_;

  // The faces this context opened, by face, size and stretch, and the selected font.
  mutable std::map<std::string, std::unique_ptr<fonts::SizedFace>> faces_;
  // The fonts selected recently (a page selects its header's and its body's in turn);
  // selected_ points at the one selected now, null until it is worked out.
  mutable std::vector<std::pair<platform::LogFont, std::unique_ptr<Selected>>> selections_;
  mutable const Selected* selected_ = nullptr;

  bool body_valid_ = false;
  bool body_checked_ = false;  // the selected font is body_font_ (no SelectFont since)
  platform::FontRequest body_font_;
  fonts::SizedFace* body_face_ = nullptr;
  double body_ascent_ = 0;
  double body_scale_ = 100;
  pdf::SyntheticStyle body_style_;
  std::vector<LaidText> laid_texts_;  // the most recent layouts, replaced in turn (in place)
  std::size_t next_laid_ = 0;
  std::unordered_map<std::string, BodyGlyph> body_glyphs_;
  // The entries of body_glyphs_ for single characters of the Basic Multilingual Plane
  // by code point, looked up without hashing (nearly every cell of every text); null
  // until looked up.
  std::vector<BodyGlyph*> bmp_glyphs_;
  std::vector<pdf::PlacedGlyph> placed_;
};

}  // namespace folvet
