// R_A_HTMLOutput (see r_a_htmloutput.h): the fragments, running text with its
// caret superscripts, links, tables, images, graph metrics and the picture
// operations.
#include "r_a_htmloutput.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <unistd.h>

#include "r_a_bitmapcanvas.h"
#include "r_a_bitmapfont.h"
#include "r_a_bitmapsavebmp.h"
#include "r_a_bitmapsavepcx.h"
#include "r_a_cgiparameters.h"
#include "r_a_output.h"
#include "r_a_parameters.h"
#include "r_a_setup.h"
#include "r_assert.h"
#include "r_number.h"
#include "r_pagefilter.h"
#include "r_sha256.h"
#include "r_a_vectorcanvas.h"
#include "r_textutil.h"

// Each entry pairs a setting code with its name and default template; WriteFragment accepts only
// codes listed here, and "@1" and "@2" in a template stand for its arguments.
const R_A_HTMLOutput::Fragment R_A_HTMLOutput::kFragments[] = {
    {3, "html-document-start", ""},
    {4, "html-document-end", ""},
    {5, "html-block-begin", ""},
    {6, "html-block-end", ""},
    {7, "html-paragraph-begin", "<p>"},
    {8, "html-paragraph-end", "</p>"},
    {9, "html-font-bold-on", "<b>"},
    {10, "html-font-bold-off", "</b>"},
    {11, "html-font-normal-on", ""},
    {12, "html-font-normal-off", ""},
    {13, "html-font-italics-on", "<i>"},
    {14, "html-font-italics-off", "</i>"},
    {15, "html-anchor", "<a href=\"@1\">(*)</a>"},
    {16, "html-numeric-result", "<font color=red>@1</font>"},
    {17, "html-header", "<h1>@1</h1>"},
    {18, "html-subheader", "<h2>@1</h2>"},
    {19, "html-hrule", "<hr />"},
    {20, "html-table-begin", "<center><table border=\"1\">"},
    {21, "html-table-end", "</table></center>"},
    {22, "html-table-header-row-begin", "<tr>"},
    {23, "html-table-row-begin", "<tr>"},
    {24, "html-table-header-row-end", "</tr>"},
    {25, "html-table-row-end", "</tr>"},
    {26, "html-table-header-cell-begin", "<th>"},
    {27, "html-table-cell-begin", "<td>"},
    {28, "html-table-header-cell-end", "</th>"},
    {29, "html-table-cell-end", "</td>"},
    {30, "html-table-header-separator", "<th>&nbsp;</th>"},
    {31, "html-table-separator", "<td>&nbsp;</td>"},
    {32, "html-table-data", "@1"},
    {33, "html-image", "<center><img src=\"@1\"></img></center>"},
    {48, "html-graph", "<center><p><i>@1</i><br><img src=\"@2\"></img></p></center>"},
    {59, "html-table-inverted-begin", "<table border=\"1\">"},
    {60, "html-table-inverted-end", "</table>"},
    {61, "html-table-data-empty", "&nbsp;"},
    {62, "html-anchor-external", "<a href=\"@1\">[*]</a>"},
    {64, "html-table-inverted-between", "<p>&nbsp;</p>"},
    {65, "html-table-inverted-headercolumn-end", "</td>"},
    {66, "html-table-inverted-headercolumn-begin", "<td bgcolor=gray>"},
    {67, "html-table-inverted-separator", "<td height=2></td>"},
};
const int R_A_HTMLOutput::kFragmentCount = static_cast<int>(std::size(kFragments));

namespace {
// Text settings other than fragments.
constexpr int kGraphExtension = 2;
constexpr int kDateFormat = 50;
constexpr int kImageExtension = 58;
constexpr int kSdAppend = 82;
// Integer settings.
constexpr int kGraphInSd = 0;
constexpr int kOptimalWidth = 3;
constexpr int kTargetWidth = 4;
constexpr int kXIndent = 5;
constexpr int kAxisTick = 6;
constexpr int kTextDouble = 8;
constexpr int kCellHeight = 9;
constexpr int kCellWidth = 10;
constexpr int kYIndent = 11;
constexpr int kSpacerHeight = 16;
constexpr int kSpacerWidth = 17;
constexpr int kInvertedColumns = 18;
constexpr int kSmallMarkWidth = 13;
constexpr int kMarkWidth = 14;
constexpr int kArrowWidth = 21;

// The palette: colour setting, default, raster entry, vector entry.
struct PaletteEntry {
    int code;
    const char* def;
    int raster;
    int vector;
};
// Raster entries 6 and 11 are not set from here; SetBitmapPalette fills them from kBarColours.
constexpr PaletteEntry kPalette[] = {
    {34, "white", 0, 0},          {35, "black", 1, 1},   {36, "darkslateblue", 2, 2}, {37, "lightslateblue", 3, 3},
    {38, "darkgreen", 4, 4},      {39, "red", 5, 5},     {41, "grey86", 7, 6},        {42, "black", 8, 7},
    {43, "grey11", 9, 8},         {44, "blue", 10, 9},   {45, "white", 13, 10},       {46, "grey96", 14, 11},
    {47, "black", 15, 12},
};
// Raster entries of the auxogram's bars, which no setting names: a score
// within +-2 SD, and one beyond.
struct FixedColour {
    int raster;
    const char* name;
};
constexpr FixedColour kBarColours[] = {{6, "steelblue"}, {11, "orangered"}};

constexpr unsigned kSolid = 0xFFFF;

// Pictures named by any object of this run count here, so names never repeat.
std::atomic<unsigned> g_pictureSequence{0};

// A text argument of the device; null stands for the empty text.
std::string_view text(const char* t) { return t ? std::string_view(t) : std::string_view(); }

// One generator per thread, seeded once from random_device, so threads share no generator state.
int randomPart() {
    thread_local std::minstd_rand generator{std::random_device{}()};
    return static_cast<int>(generator() % 31573u);
}
}  // namespace

// The graph format comes from a setting, "bmp" by default, compared in lower case; any other text
// leaves formatKind_ as it was initialised, and ReusePicture and PictureBegin skip pictures on
// Format::kNone.
R_A_HTMLOutput::R_A_HTMLOutput(const R_A_Setup& settings, R_A_Output& sink, const R_A_Parameters& params)
    : settings_(settings), sink_(sink), params_(params) {
    const char* format = StringSetting(kGraphExtension, "bmp");
    format_ = format ? format : "";
    r_text::toLower(format_);
    if (format_ == "bmp") formatKind_ = Format::kBmp;
    else if (format_ == "pcx") formatKind_ = Format::kPcx;
    else if (format_ == "wmf") formatKind_ = Format::kWmf;
}

// A vector picture still open at destruction is closed here, so its file is either kept or
// removed.
R_A_HTMLOutput::~R_A_HTMLOutput() {
    if (vector_) CloseVector();
}

// A trailing '/' lets file names be appended directly; an empty directory stays empty.
void R_A_HTMLOutput::setGraphLocation(std::string_view directory, std::string_view urlBase) {
    graphDirectory_ = directory;
    if (!graphDirectory_.empty() && graphDirectory_.back() != '/') graphDirectory_ += '/';
    graphUrlBase_ = urlBase;
}

void R_A_HTMLOutput::setImageUrlBase(std::string_view urlBase) { imageUrlBase_ = urlBase; }

// ---------------------------------------------------------------------------
// Writing.

int R_A_HTMLOutput::IntSetting(int code, int def) const { return settings_.getInt(code, def); }

const char* R_A_HTMLOutput::StringSetting(int code, const char* def) const { return settings_.getString(code, def); }

void R_A_HTMLOutput::PutRaw(std::string_view text) { sink_.putText(text); }

// Arguments and single characters of running text go through putFilteredRuns; the bytes of a
// template itself are written unfiltered.
void R_A_HTMLOutput::PutFiltered(std::string_view text) {
    r_page::putFilteredRuns(text, [this](std::string_view run) { sink_.putText(run); });
}

// Called before any fragment, so a '^' held back by PutChar comes out ahead of the markup that
// follows it.
void R_A_HTMLOutput::FlushCaret() {
    if (!pendingCaret_) return;
    pendingCaret_ = false;
    sink_.putChar('^');
}

// A '^' is held until the next character decides: a digit after it becomes a superscript ("x^2"
// gives x<sup>2</sup>), a second '^' writes one literal '^', and anything else writes the '^' and
// then the character.
void R_A_HTMLOutput::PutChar(char c) {
    if (c == '^') {
        if (pendingCaret_) {
            pendingCaret_ = false;
            sink_.putChar('^');
        } else {
            pendingCaret_ = true;
        }
        return;
    }
    if (pendingCaret_) {
        pendingCaret_ = false;
        if (r_text::isDigit(c)) {
            PutRaw("<sup>");
            sink_.putChar(c);
            PutRaw("</sup>");
            return;
        }
        sink_.putChar('^');
    }
    PutFiltered(std::string_view(&c, 1));
}

// The template is looked up under code, with def as the fallback; a null template writes nothing.
// After an '@', '1' and '2' write the filtered arguments and any other character is written as it
// is, so "@@" gives one '@'.
void R_A_HTMLOutput::WriteTemplate(int code, const char* def, std::string_view a1, std::string_view a2) {
    FlushCaret();
    const char* fragment = StringSetting(code, def);
    if (!fragment) return;
    std::string_view f(fragment);
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '@') {
            // The bytes up to the next '@' in one piece.
            size_t at = f.find('@', i);
            if (at == std::string_view::npos) at = f.size();
            sink_.putText(f.substr(i, at - i));
            // Set to the byte before the '@', so the loop's increment lands on it.
            i = at - 1;
            continue;
        }
        // A single '@' at the very end writes nothing.
        if (++i >= f.size()) break;
        if (f[i] == '1') PutFiltered(a1);
        else if (f[i] == '2') PutFiltered(a2);
        else sink_.putChar(f[i]);
    }
}

// Codes missing from kFragments fail the requirement, so a new fragment must be added to the table
// first.
void R_A_HTMLOutput::WriteFragment(int code, std::string_view a1, std::string_view a2) {
    for (const Fragment& f : kFragments) {
        if (f.code == code) {
            WriteTemplate(code, f.def, a1, a2);
            return;
        }
    }
    R_REQUIRE(false, "known fragment code");
}

// ---------------------------------------------------------------------------
// Document, text and tables.

void R_A_HTMLOutput::DocumentBegin() { WriteFragment(3); }

// The picture counter restarts for the next document; the pending caret has already been flushed
// by WriteFragment.
void R_A_HTMLOutput::DocumentEnd() {
    WriteFragment(4);
    pendingCaret_ = false;
    pictureCounter_ = 1;
}

void R_A_HTMLOutput::BlockBegin(int) { WriteFragment(5); }
void R_A_HTMLOutput::BlockEnd() { WriteFragment(6); }
void R_A_HTMLOutput::ParagraphBegin() { WriteFragment(7); }
void R_A_HTMLOutput::ParagraphEnd() { WriteFragment(8); }
void R_A_HTMLOutput::TextChar(int, char c) { PutChar(c); }

// Codes 0 to 2 switch bold, normal and italics on, and 3 to 5 switch them off in the same order;
// any other code writes nothing.
void R_A_HTMLOutput::FontSwitch(int code) {
    static constexpr std::array<int, 6> kCodes = {9, 11, 13, 10, 12, 14};
    if (code >= 0 && code < static_cast<int>(kCodes.size())) WriteFragment(kCodes[static_cast<size_t>(code)]);
}

// External targets go into the link fragment as given; internal ones get a link built from the
// request.
void R_A_HTMLOutput::Anchor(const char* target, bool internal) {
    if (!internal) {
        WriteFragment(62, text(target));
        return;
    }
    std::string id(text(target));
    // buildLink writes into this fixed buffer and ends it with a zero byte, so c_str below reads
    // only up to that byte and an overlong link is cut after its last whole pair.
    std::string link(16384, '\0');
    // The link leads to the text on the same page for the same child; it
    // never repeats a command or the values typed into the request's form.
    R_A_CGIParameters navigation;
    // A fresh object on each call, so the request's own parameters stay as they were.
    navigation.setNavigation(params_);
    navigation.buildLink(id.c_str(), link.data(), link.size());
    WriteFragment(15, link.c_str());
}

void R_A_HTMLOutput::NumericResult(const char* value) { WriteFragment(16, text(value)); }

void R_A_HTMLOutput::Header(int level, const char* title) {
    if (level == 0) WriteFragment(17, text(title));
    else if (level == 1) WriteFragment(18, text(title));
}

void R_A_HTMLOutput::HRule() { WriteFragment(19); }
// Mode 1 selects the ordinary table fragments and any other mode the inverted ones.
void R_A_HTMLOutput::TableBegin(int, int, int mode) { WriteFragment(mode == 1 ? 20 : 59); }
void R_A_HTMLOutput::TableEnd(int mode) { WriteFragment(mode == 1 ? 21 : 60); }
void R_A_HTMLOutput::RowBegin(int row, int mode) { WriteFragment(row == 0 && mode == 1 ? 22 : 23); }
void R_A_HTMLOutput::RowEnd(int row, int mode) { WriteFragment(row == 0 && mode == 1 ? 24 : 25); }

void R_A_HTMLOutput::CellBegin(int row, int column, int mode) {
    // Row 0 of a mode-1 table gets header cells; column 0 of a mode-0 table gets the inverted
    // header column; everything else is an ordinary cell.
    WriteFragment(row == 0 && mode == 1 ? 26 : column == 0 && mode == 0 ? 66 : 27);
}

void R_A_HTMLOutput::CellEnd(int row, int column, int mode) {
    WriteFragment(row == 0 && mode == 1 ? 28 : column == 0 && mode == 0 ? 65 : 29);
}

void R_A_HTMLOutput::SeparatorCell(int row, int, int mode) {
    // Mode 0 takes the inverted separator whatever the row.
    WriteFragment(mode == 0 ? 67 : row == 0 && mode == 1 ? 30 : 31);
}

int R_A_HTMLOutput::InvertedColumnCount() { return IntSetting(kInvertedColumns, 6); }
void R_A_HTMLOutput::InvertedBetween() { WriteFragment(64); }

void R_A_HTMLOutput::CellData(int, int, const char* data) {
    // Null and empty data both write the empty-cell fragment.
    if (text(data).empty()) WriteFragment(61);
    else WriteFragment(32, text(data));
}

// The URL is imageUrlBase_, then the name, then the extension setting when it is not null.
void R_A_HTMLOutput::Image(const char* name) {
    const char* extension = StringSetting(kImageExtension, "");
    std::string url = imageUrlBase_;
    url += text(name);
    if (extension) url += extension;
    WriteFragment(33, url);
}

// ---------------------------------------------------------------------------
// Graph settings and metrics.

bool R_A_HTMLOutput::GraphInSD() { return IntSetting(kGraphInSd, 1) == 1; }

int R_A_HTMLOutput::HorizontalMetric(int kind) {
    switch (kind) {
        case 0: {
            using P = R_A_Parameters;
            // The request's "_graph_width" wins only when it is a number from 200 to 1000: 800
            // gives 800, while 150 falls back to the setting.
            if (params_.isNumber(P::kGraphWidth)) {
                R_Number n;
                n.parse(params_.get(P::kGraphWidth));
                if (n.get() >= 200 && n.get() <= 1000) return static_cast<int>(n.get());
            }
            return IntSetting(kOptimalWidth, 512);
        }
        case 1: return IntSetting(kXIndent, 10);
        case 2: return IntSetting(kAxisTick, 8);
        case 3: return IntSetting(kTargetWidth, 16);
        case 4: return IntSetting(kCellWidth, 3);
        case 5: return IntSetting(kSpacerWidth, 6);
        case 6: return IntSetting(kMarkWidth, 8);
        default: return 0;
    }
}

int R_A_HTMLOutput::VerticalMetric(int kind) {
    switch (kind) {
        case 0: return IntSetting(kAxisTick, 8);
        case 1: return IntSetting(kCellHeight, 2);
        case 2: return IntSetting(kYIndent, 6);
        case 3: return IntSetting(kSpacerHeight, 3);
        default: return 0;
    }
}

const char* R_A_HTMLOutput::DateFormat() { return StringSetting(kDateFormat, "%d.%m.%Y"); }
const char* R_A_HTMLOutput::SDAppend(int) { return StringSetting(kSdAppend, ""); }

// Kind 3 takes the bold face; a positive kTextDouble setting switches to the large faces.
const R_A_BitmapFont& R_A_HTMLOutput::FaceOf(int kind) const {
    // Captions in bold; the larger faces where the settings ask for big text.
    bool large = IntSetting(kTextDouble, 0) > 0;
    if (kind == 3) return R_A_BitmapFont::face(large ? R_A_BitmapFont::kLargeBold : R_A_BitmapFont::kBold);
    return R_A_BitmapFont::face(large ? R_A_BitmapFont::kLargeRegular : R_A_BitmapFont::kRegular);
}

int R_A_HTMLOutput::TextHeight(int kind) {
    // Only raster formats measure text; for vector pictures the sizes are 0.
    if (formatKind_ == Format::kBmp || formatKind_ == Format::kPcx) return FaceOf(kind).height();
    return 0;
}

int R_A_HTMLOutput::TextWidth(int kind, const char* label) {
    if (formatKind_ == Format::kBmp || formatKind_ == Format::kPcx) return FaceOf(kind).width(text(label));
    return 0;
}

void R_A_HTMLOutput::TextInkRows(int kind, const char* label, int& top, int& bottom) {
    if (formatKind_ == Format::kBmp || formatKind_ == Format::kPcx) return FaceOf(kind).inkRows(text(label), top, bottom);
    R_OutputInterface::TextInkRows(kind, label, top, bottom);
}

// ---------------------------------------------------------------------------
// Pictures.

bool R_A_HTMLOutput::ReusePicture(int kind, const char* caption, std::string_view key) {
    // Cleared first, so a name left over from an earlier call never names the next picture.
    nextPictureName_.clear();
    if (key.empty() || formatKind_ == Format::kNone) return false;
    // What the drawing reads besides the key: the settings (all of them, as
    // the kept renderings take them, so that no value the drawing reads is
    // left out) and the graph width that the request chose.
    R_Sha256 sha;
    sha.addText(key);
    sha.addInt(kind);
    const R_Sha256::Digest settingsDigest = settings_.digest();
    sha.add(settingsDigest.data(), settingsDigest.size());
    sha.addInt(HorizontalMetric(0));
    std::string base = R_Sha256::hex(sha.finish(), 16);
    std::string path = graphDirectory_ + base + "." + format_;
    // When the sink keeps no file at that path, the name is remembered and MakePictureName gives
    // it to the picture drawn next, so that drawing can be reused later.
    if (!sink_.keepsTempFile(path)) {
        nextPictureName_ = base;
        return false;
    }
    // A kept rendering is linked and registered again without drawing anything.
    WriteFragment(48, text(caption), graphUrlBase_ + base + "." + format_);
    sink_.addTempFile(path);
    return true;
}

void R_A_HTMLOutput::MakePictureName(std::string& path, std::string& url) {
    // A name set aside by ReusePicture is used once, then dropped.
    if (!nextPictureName_.empty()) {
        path = graphDirectory_ + nextPictureName_ + "." + format_;
        url = graphUrlBase_ + nextPictureName_ + "." + format_;
        nextPictureName_.clear();
        ++pictureCounter_;
        return;
    }
    // Random part, clock, per-document counter, process id and a run-wide sequence together keep
    // names distinct across threads, processes and pages.
    std::string base = std::to_string(randomPart()) + "-" + std::to_string(std::time(nullptr) % 12071) + "-" +
                       std::to_string(pictureCounter_) + "-" + std::to_string(::getpid()) + "-" +
                       std::to_string(g_pictureSequence.fetch_add(1, std::memory_order_relaxed));
    path = graphDirectory_ + base + "." + format_;
    url = graphUrlBase_ + base + "." + format_;
    ++pictureCounter_;
}

void R_A_HTMLOutput::SetBitmapPalette(R_A_BitmapSave& saver) const {
    for (const PaletteEntry& e : kPalette) {
        const char* code = StringSetting(e.code, e.def);
        // A missing setting, or a colour code the saver refuses, falls back to the entry's
        // default.
        if (!code || !saver.setColorByCode(e.raster, code)) saver.setColorByCode(e.raster, e.def);
    }
    // The bar colours are set last and take no setting.
    for (const FixedColour& c : kBarColours) saver.setColorByCode(c.raster, c.name);
}

void R_A_HTMLOutput::SetVectorPalette(R_A_VectorCanvas& canvas) const {
    for (const PaletteEntry& e : kPalette) {
        const char* code = StringSetting(e.code, e.def);
        // Unlike the raster palette, a refused colour code gets no second try with the default.
        canvas.setColorByCode(e.vector, code ? code : e.def);
    }
}

void R_A_HTMLOutput::PictureBegin(int, const char* caption, int width, int height) {
    // The clip covers the whole picture even when no file is made.
    SetClip(0, 0, width - 1, height - 1);
    if (formatKind_ == Format::kNone) return;
    R_REQUIRE(!bitmap_, "!BITMAPDRAW");
    R_REQUIRE(!vector_, "!VECTORDRAW");
    // Raster pictures are named and linked only in PictureEnd, once the save has worked.
    if (formatKind_ != Format::kWmf) {
        bitmap_ = std::make_unique<R_A_BitmapCanvas>(width, height);
        return;
    }
    std::string url;
    MakePictureName(vectorPath_, url);
    vector_ = std::make_unique<R_A_VectorCanvas>(vectorPath_, width, height);
    if (!vector_->isOk()) {
        // No file: the drawing is dropped and the page gets no broken link.
        std::string message = "picture " + vectorPath_ + " cannot be created";
        sink_.error(R_A_Output::kPictureNotSaved, message.c_str());
        vector_.reset();
        std::remove(vectorPath_.c_str());
        return;
    }
    SetVectorPalette(*vector_);
    vector_->setFont(settings_);
    // A vector file is written while drawing, so its link is written as soon as the file is open.
    WriteFragment(48, text(caption), url);
}

bool R_A_HTMLOutput::CloseVector() {
    // The canvas is dropped whatever close returns, so vector_ is always null afterwards.
    bool ok = vector_->close();
    vector_.reset();
    if (ok) {
        sink_.addTempFile(vectorPath_);
        return true;
    }
    // A picture's name stands for its bytes: a file not completed is never
    // kept, so that no later page shows it.
    std::remove(vectorPath_.c_str());
    std::string message = "picture " + vectorPath_ + " was not completed";
    sink_.error(R_A_Output::kPictureNotSaved, message.c_str());
    return false;
}

void R_A_HTMLOutput::PictureEnd(int, const char* caption) {
    if (bitmap_) {
        std::string path, url;
        MakePictureName(path, url);
        R_A_BitmapSaveBMP bmp;
        R_A_BitmapSavePCX pcx;
        // The PCX saver for "pcx", the BMP saver otherwise.
        R_A_BitmapSave& saver = formatKind_ == Format::kPcx ? static_cast<R_A_BitmapSave&>(pcx) : bmp;
        SetBitmapPalette(saver);
        bool saved = bitmap_->save(path, saver);
        bitmap_.reset();
        if (saved) {
            // The link is written only after a good save, so a failed picture leaves no link on
            // the page.
            WriteFragment(48, text(caption), url);
            sink_.addTempFile(path);
        } else {
            std::remove(path.c_str());
            std::string message = "picture " + path + " cannot be saved";
            sink_.error(R_A_Output::kPictureNotSaved, message.c_str());
        }
    }
    if (vector_) CloseVector();
}

void R_A_HTMLOutput::SetClip(int x1, int y1, int x2, int y2) {
    // Corners are sorted so left <= right and top <= bottom whichever way they come.
    clip_.left = std::min(x1, x2);
    clip_.right = std::max(x1, x2);
    clip_.top = std::min(y1, y2);
    clip_.bottom = std::max(y1, y2);
    if (vector_) vector_->setClip(clip_.left, clip_.top, clip_.right, clip_.bottom);
}

void R_A_HTMLOutput::RasterDraw(int x1, int y1, int x2, int y2, int entry, unsigned pattern, int width) {
    // Without a raster canvas every raster line is skipped, so callers need no check of their own.
    if (bitmap_) bitmap_->line(x1, y1, x2, y2, entry, pattern, width);
}

void R_A_HTMLOutput::DrawText(int x, int y, int valign, int halign, int kind, const char* label) {
    std::string_view t = text(label);
    if (bitmap_) {
        int width = TextWidth(kind, label), height = TextHeight(kind);
        // halign 1 treats x as the right edge and 2 as the centre; valign 1 treats y as the bottom
        // and 2 as the middle. The vector canvas gets the alignment codes unchanged.
        if (halign == 1) x -= width;
        else if (halign == 2) x -= width / 2;
        if (valign == 1) y -= height;
        else if (valign == 2) y -= height / 2;
        static constexpr int kColours[] = {1, 1, 15, 15, 2, 3, 2, 3, 10};
        // Colour by text kind; kinds outside 0 to 8 draw in entry 0.
        int colour = kind >= 0 && kind < 9 ? kColours[kind] : 0;
        bitmap_->text(x, y, colour, FaceOf(kind), 0, t);
    }
    if (vector_) {
        vector_->setTextAlign(valign, halign);
        vector_->selectFont(kind);
        vector_->drawText(x, y, t);
    }
}

void R_A_HTMLOutput::FillRectangle(int x1, int y1, int x2, int y2, int fillKind, int) {
    if (bitmap_) {
        // Fill kinds other than 0 to 4 draw no raster fill, while the vector canvas gets every
        // kind.
        int entry = fillKind == 0 ? 0 : fillKind == 2 ? 14 : (fillKind == 1 || fillKind == 3 || fillKind == 4) ? 13 : -1;
        if (entry >= 0) bitmap_->fillRect(x1, y1, x2, y2, entry);
    }
    if (vector_) {
        vector_->selectFillStyle(fillKind);
        vector_->rectangle(x1, y1, x2, y2);
    }
}

void R_A_HTMLOutput::FrameRectangle(int x1, int y1, int x2, int y2, int flag, int) {
    // Flag 0 draws no frame on either canvas.
    if (flag == 0) return;
    RasterDraw(x1, y1, x2, y1, 1, kSolid, 1);
    RasterDraw(x2, y1, x2, y2, 1, kSolid, 1);
    RasterDraw(x2, y2, x1, y2, 1, kSolid, 1);
    RasterDraw(x1, y2, x1, y1, 1, kSolid, 1);
    if (vector_) {
        vector_->selectFrameStyle(flag);
        vector_->rectangle(x1, y1, x2, y2);
    }
}

void R_A_HTMLOutput::RasterLine(int x1, int y1, int x2, int y2, int style) {
    // Styles 2 and 3 draw patterned lines in their own entries; any style above 3 draws no raster
    // line.
    if (style == 0 || style == 1) RasterDraw(x1, y1, x2, y2, 1, kSolid, 1);
    else if (style == 2) RasterDraw(x1, y1, x2, y2, 5, 0x7777, 1);
    else if (style == 3) RasterDraw(x1, y1, x2, y2, 4, 0xCCCC, 1);
    if (vector_) {
        vector_->selectLineStyle(style);
        vector_->line(x1, y1, x2, y2);
    }
}

void R_A_HTMLOutput::RefLine(int x1, int y1, int x2, int y2, int other) {
    // A nonzero other draws in entry 3, zero in entry 2.
    RasterDraw(x1, y1, x2, y2, other ? 3 : 2, kSolid, 1);
    if (vector_) {
        vector_->selectRefLineStyle(other);
        vector_->line(x1, y1, x2, y2);
    }
}

void R_A_HTMLOutput::FillBand(int x1, int top1, int bottom1, int x2, int top2, int bottom2, int kind) {
    int xl = x1, tl = top1, bl = bottom1, xr = x2, tr = top2, br = bottom2;
    // Both edges are swapped together, so each top and bottom stays with its own x.
    if (xl > xr) {
        std::swap(xl, xr);
        std::swap(tl, tr);
        std::swap(bl, br);
    }
    if (bitmap_ && xl != xr) {
        // Reference areas in their colour; the auxogram's bars (kinds 2 and 3)
        // in theirs.
        int entry = kind == 2 ? kBarColours[0].raster : kind == 3 ? kBarColours[1].raster : 7;
        // Column xr itself is not filled, and equal x values fill no raster column. Top and bottom
        // are interpolated and rounded: from x 0 to 4 with tops 10 and 18, column 2 has t = 0.5
        // and top 14.
        for (int x = xl; x < xr; ++x) {
            double t = static_cast<double>(x - xl) / (xr - xl);
            int top = static_cast<int>(std::floor(tl + (tr - tl) * t + 0.5));
            int bottom = static_cast<int>(std::floor(bl + (br - bl) * t + 0.5));
            // Rows are clamped to the clip and columns outside it are skipped.
            top = std::clamp(top, clip_.top, clip_.bottom);
            bottom = std::clamp(bottom, clip_.top, clip_.bottom);
            if (x >= clip_.left && x <= clip_.right) bitmap_->line(x, top, x, bottom, entry, kSolid, 1);
        }
    }
    if (vector_) {
        vector_->selectFillStyle(kind);
        vector_->polygon(xl, tl, xl, bl, xr, br, xr, tr);
    }
}

void R_A_HTMLOutput::ErrorBar(int x, int y1, int y2, int mode) {
    if (!bitmap_ && !vector_) return;
    // With the default target width of 16 the caps are 6 pixels each side.
    int w = HorizontalMetric(3) * 3 / 8;
    int barFrom = y1, barTo = y2;
    // Mode 1 carries the stem w past y2, away from y1: y1 10, y2 30 and w 6 give a stem from 36 to
    // 10.
    if (mode == 1) {
        int lo = y1 < y2 ? y1 : y2 - w;
        int hi = y1 > y2 ? y1 : y2 + w;
        barFrom = hi;
        barTo = lo;
    }
    RasterDraw(x - w, y1, x + w, y1, 10, kSolid, 1);
    RasterDraw(x - w, y2, x + w, y2, 10, kSolid, 1);
    RasterDraw(x, barFrom, x, barTo, 10, kSolid, 1);
    if (vector_) {
        vector_->selectErrorBarStyle(mode);
        vector_->line(x - w, y1, x + w, y1);
        vector_->line(x - w, y2, x + w, y2);
        vector_->line(x, barFrom, x, barTo);
    }
}

void R_A_HTMLOutput::DataLine(int x1, int y1, int x2, int y2, int which) {
    // Data lines are 2 pixels wide; which 1 takes entry 9, any other value entry 8.
    RasterDraw(x1, y1, x2, y2, which == 1 ? 9 : 8, kSolid, 2);
    if (vector_) {
        vector_->selectDataStyle(which, 0);
        vector_->line(x1, y1, x2, y2);
    }
}

void R_A_HTMLOutput::Arrow(int x1, int y1, int x2, int y2, int which) {
    if (!bitmap_ && !vector_) return;
    double length = IntSetting(kArrowWidth, 10);
    // theta points from the tip back towards the start, and delta is 30 degrees, so each head
    // stroke leaves the tip at 30 degrees either side of the shaft.
    double theta = std::atan2(static_cast<double>(y1 - y2), static_cast<double>(x1 - x2));
    double delta = std::atan(1.0) * 30 / 45;
    // Truncation toward zero: from (0,0) to (10,0) with length 10 gives head ends at about (2,-5)
    // and (2,5).
    int ax = x2 + static_cast<int>(std::trunc(length * std::cos(theta + delta)));
    int ay = y2 + static_cast<int>(std::trunc(length * std::sin(theta + delta)));
    int bx = x2 + static_cast<int>(std::trunc(length * std::cos(theta - delta)));
    int by = y2 + static_cast<int>(std::trunc(length * std::sin(theta - delta)));
    int entry = which == 1 ? 9 : 8;
    RasterDraw(x1, y1, x2, y2, entry, kSolid, 1);
    RasterDraw(x2, y2, ax, ay, entry, kSolid, 1);
    RasterDraw(x2, y2, bx, by, entry, kSolid, 1);
    if (vector_) {
        vector_->selectDataStyle(which, 1);
        vector_->line(x1, y1, x2, y2);
        vector_->line(x2, y2, ax, ay);
        vector_->line(x2, y2, bx, by);
    }
}

void R_A_HTMLOutput::Marker(int x, int y, int which, int small) {
    if (!bitmap_ && !vector_) return;
    int size = small ? IntSetting(kSmallMarkWidth, 5) : IntSetting(kMarkWidth, 8);
    // The default mark of 8 gives radius 4, the small default of 5 gives radius 2.
    int r = size / 2;
    if (bitmap_) {
        int colour = which == 1 ? 9 : 8;
        // Circles of radius 2 up to r-2 in entry 0 clear the middle of the mark before the cross
        // and the outline; a radius under 4 draws none of them.
        for (int inner = 2; inner <= r - 2; ++inner) bitmap_->circle(x, y, inner, 0);
        bitmap_->line(x - r, y, x + r, y, colour, kSolid, 1);
        bitmap_->line(x, y - r, x, y + r, colour, kSolid, 1);
        bitmap_->circle(x, y, r, colour);
    }
    if (vector_) {
        vector_->selectMarkerStyle(which, 0);
        vector_->circle(x, y, r);
        vector_->selectMarkerStyle(which, 1);
        vector_->line(x - r, y, x + r, y);
        vector_->line(x, y - r, x, y + r);
    }
}
