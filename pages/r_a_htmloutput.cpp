// R_A_HTMLOutput (see r_a_htmloutput.h): the fragments, running text with its
// caret superscripts, links, tables, images, graph metrics and the picture
// operations.
#include "r_a_htmloutput.h"

#include <array>
#include <atomic>
#include <ctime>
#include <random>
#include <unistd.h>

#include "r_a_output.h"
#include "r_a_parameters.h"
#include "r_a_setup.h"
#include "r_assert.h"
#include "r_number.h"
#include "r_pagefilter.h"
#include "r_textutil.h"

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

// Pictures named by any object of this run count here, so names never repeat.
std::atomic<unsigned> g_pictureSequence{0};

int randomPart() {
    thread_local std::minstd_rand generator{std::random_device{}()};
    return static_cast<int>(generator() % 31573u);
}
}  // namespace

R_A_HTMLOutput::R_A_HTMLOutput(const R_A_Setup& settings, R_A_Output& sink, const R_A_Parameters& params)
    : settings_(settings), sink_(sink), params_(params) {
    const char* format = StringSetting(kGraphExtension, "bmp");
    format_ = format ? format : "";
    r_text::toLower(format_);
    if (format_ == "bmp") formatKind_ = Format::kBmp;
    else if (format_ == "pcx") formatKind_ = Format::kPcx;
    else if (format_ == "wmf") formatKind_ = Format::kWmf;
}

R_A_HTMLOutput::~R_A_HTMLOutput() = default;

void R_A_HTMLOutput::setGraphLocation(std::string_view directory, std::string_view urlBase) {
    graphDirectory_ = directory;
    graphUrlBase_ = urlBase;
}

void R_A_HTMLOutput::setImageUrlBase(std::string_view urlBase) { imageUrlBase_ = urlBase; }

// ---------------------------------------------------------------------------
// Writing.

int R_A_HTMLOutput::IntSetting(int code, int def) const { return settings_.getInt(code, def); }

const char* R_A_HTMLOutput::StringSetting(int code, const char* def) const { return settings_.getString(code, def); }

void R_A_HTMLOutput::PutRaw(std::string_view text) {
    for (char c : text) sink_.putChar(c);
}

void R_A_HTMLOutput::PutFiltered(std::string_view text) {
    r_page::putFiltered(text, [this](char c) { sink_.putChar(c); });
}

void R_A_HTMLOutput::FlushCaret() {
    if (!pendingCaret_) return;
    pendingCaret_ = false;
    sink_.putChar('^');
}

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

void R_A_HTMLOutput::WriteTemplate(int code, const char* def, std::string_view a1, std::string_view a2) {
    FlushCaret();
    const char* fragment = StringSetting(code, def);
    if (!fragment) return;
    std::string_view f(fragment);
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '@') {
            sink_.putChar(f[i]);
            continue;
        }
        // A single '@' at the very end writes nothing.
        if (++i >= f.size()) break;
        if (f[i] == '1') PutFiltered(a1);
        else if (f[i] == '2') PutFiltered(a2);
        else sink_.putChar(f[i]);
    }
}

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

void R_A_HTMLOutput::FontSwitch(int code) {
    static constexpr std::array<int, 6> kCodes = {9, 11, 13, 10, 12, 14};
    if (code >= 0 && code < static_cast<int>(kCodes.size())) WriteFragment(kCodes[static_cast<size_t>(code)]);
}

void R_A_HTMLOutput::Anchor(std::string_view target, bool internal) {
    if (!internal) {
        WriteFragment(62, target);
        return;
    }
    std::string id(target);
    std::string link(16384, '\0');
    params_.buildLink(id.c_str(), link.data(), link.size());
    WriteFragment(15, link.c_str());
}

void R_A_HTMLOutput::NumericResult(std::string_view text) { WriteFragment(16, text); }

void R_A_HTMLOutput::Header(int level, std::string_view text) {
    if (level == 0) WriteFragment(17, text);
    else if (level == 1) WriteFragment(18, text);
}

void R_A_HTMLOutput::HRule() { WriteFragment(19); }
void R_A_HTMLOutput::TableBegin(int, int, int mode) { WriteFragment(mode == 1 ? 20 : 59); }
void R_A_HTMLOutput::TableEnd(int mode) { WriteFragment(mode == 1 ? 21 : 60); }
void R_A_HTMLOutput::RowBegin(int row, int mode) { WriteFragment(row == 0 && mode == 1 ? 22 : 23); }
void R_A_HTMLOutput::RowEnd(int row, int mode) { WriteFragment(row == 0 && mode == 1 ? 24 : 25); }

void R_A_HTMLOutput::CellBegin(int row, int column, int mode) {
    WriteFragment(row == 0 && mode == 1 ? 26 : column == 0 && mode == 0 ? 66 : 27);
}

void R_A_HTMLOutput::CellEnd(int row, int column, int mode) {
    WriteFragment(row == 0 && mode == 1 ? 28 : column == 0 && mode == 0 ? 65 : 29);
}

void R_A_HTMLOutput::SeparatorCell(int row, int, int mode) {
    WriteFragment(mode == 0 ? 67 : row == 0 && mode == 1 ? 30 : 31);
}

int R_A_HTMLOutput::InvertedColumnCount() { return IntSetting(kInvertedColumns, 6); }
void R_A_HTMLOutput::InvertedBetween() { WriteFragment(64); }

void R_A_HTMLOutput::CellData(int, int, std::string_view text) {
    if (text.empty()) WriteFragment(61);
    else WriteFragment(32, text);
}

void R_A_HTMLOutput::Image(std::string_view name) {
    const char* extension = StringSetting(kImageExtension, "");
    std::string url = imageUrlBase_;
    url += name;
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

int R_A_HTMLOutput::TextHeight(int) {
    if (formatKind_ == Format::kBmp || formatKind_ == Format::kPcx) return IntSetting(kTextDouble, 0) > 0 ? 18 : 10;
    return 0;
}

int R_A_HTMLOutput::TextWidth(int, std::string_view text) {
    if (formatKind_ == Format::kBmp || formatKind_ == Format::kPcx) return 8 * static_cast<int>(text.size());
    return 0;
}

// ---------------------------------------------------------------------------
// Pictures.

void R_A_HTMLOutput::MakePictureName(std::string& path, std::string& url) {
    std::string base = std::to_string(randomPart()) + "-" + std::to_string(std::time(nullptr) % 12071) + "-" +
                       std::to_string(pictureCounter_) + "-" + std::to_string(::getpid()) + "-" +
                       std::to_string(g_pictureSequence.fetch_add(1, std::memory_order_relaxed));
    path = graphDirectory_ + base + "." + format_;
    url = graphUrlBase_ + base + "." + format_;
    ++pictureCounter_;
}

void R_A_HTMLOutput::PictureBegin(int, std::string_view, int width, int height) {
    SetClip(0, 0, width - 1, height - 1);
}

void R_A_HTMLOutput::PictureEnd(int, std::string_view) {}

void R_A_HTMLOutput::SetClip(int x1, int y1, int x2, int y2) {
    clip_.left = std::min(x1, x2);
    clip_.right = std::max(x1, x2);
    clip_.top = std::min(y1, y2);
    clip_.bottom = std::max(y1, y2);
}

void R_A_HTMLOutput::DrawText(int, int, int, int, int, std::string_view) {}
void R_A_HTMLOutput::FillRectangle(int, int, int, int, int, int) {}
void R_A_HTMLOutput::FrameRectangle(int, int, int, int, int, int) {}
void R_A_HTMLOutput::RasterLine(int, int, int, int, int) {}
void R_A_HTMLOutput::RefLine(int, int, int, int, int) {}
void R_A_HTMLOutput::FillBand(int, int, int, int, int, int, int) {}
void R_A_HTMLOutput::ErrorBar(int, int, int, int) {}
void R_A_HTMLOutput::DataLine(int, int, int, int, int) {}
void R_A_HTMLOutput::Arrow(int, int, int, int, int) {}
void R_A_HTMLOutput::Marker(int, int, int, bool) {}
