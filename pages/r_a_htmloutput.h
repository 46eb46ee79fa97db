// R_A_HTMLOutput: the output device of page generation. It writes a rendered
// knowledge text as HTML into the request's page sink and draws graph
// pictures (raster pictures saved as BMP or PCX, vector pictures as WMF) into
// the graph folder, referring to them under the graph URL prefix.
// Every piece of HTML is a fragment: a text setting with a built-in default in
// which "@1" and "@2" stand for the operation's arguments. Fragments are
// markup by design and go out as they stand; arguments and running text come
// from data and pass the pages' one filter.
// State of one object (one rendered text): the pending caret of running text
// (TextChar), the picture counter (MakePictureName), the clip rectangle
// (SetClip, PictureBegin) and the open canvas (PictureBegin/PictureEnd). The
// caret and the counter are cleared by DocumentEnd, so nothing of one
// document reaches the next.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "r_outputinterface.h"

class R_A_BitmapCanvas;
class R_A_BitmapFont;
class R_A_BitmapSave;
class R_A_Output;
class R_A_VectorCanvas;
class R_A_Parameters;
class R_A_Setup;

class R_A_HTMLOutput : public R_OutputInterface {
public:
    // Setting codes of the fragments (text settings) and their defaults.
    struct Fragment {
        int code;
        const char* key;
        const char* def;
    };
    static const Fragment kFragments[];
    static const int kFragmentCount;

    // None of the three is owned; all outlive the object. The picture format
    // (text setting "graph-extension") is read here, once, without letter case.
    R_A_HTMLOutput(const R_A_Setup& settings, R_A_Output& sink, const R_A_Parameters& params);
    // A metafile still open is completed and registered as a temporary file.
    ~R_A_HTMLOutput() override;
    R_A_HTMLOutput(const R_A_HTMLOutput&) = delete;
    R_A_HTMLOutput& operator=(const R_A_HTMLOutput&) = delete;

    // Where picture files are written and the URL prefix under which the page
    // refers to them.
    void setGraphLocation(std::string_view directory, std::string_view urlBase);
    // URL prefix of the images of image blocks.
    void setImageUrlBase(std::string_view urlBase);

    void DocumentBegin() override;
    void DocumentEnd() override;
    void BlockBegin(int layoutKind) override;
    void BlockEnd() override;
    void ParagraphBegin() override;
    void ParagraphEnd() override;
    void TextChar(int style, char c) override;
    void FontSwitch(int code) override;
    void Anchor(const char* target, bool internal) override;
    void NumericResult(const char* text) override;
    void Header(int level, const char* text) override;
    void HRule() override;
    void TableBegin(int rows, int columns, int mode) override;
    void TableEnd(int mode) override;
    void RowBegin(int row, int mode) override;
    void RowEnd(int row, int mode) override;
    void CellBegin(int row, int column, int mode) override;
    void CellEnd(int row, int column, int mode) override;
    void SeparatorCell(int row, int column, int mode) override;
    int InvertedColumnCount() override;
    void InvertedBetween() override;
    void CellData(int row, int column, const char* text) override;
    void Image(const char* name) override;
    bool GraphInSD() override;
    int HorizontalMetric(int kind) override;
    int VerticalMetric(int kind) override;
    void PictureBegin(int kind, const char* caption, int width, int height) override;
    void PictureEnd(int kind, const char* caption) override;
    const char* DateFormat() override;
    void DrawText(int x, int y, int valign, int halign, int kind, const char* text) override;
    const char* SDAppend(int ignored) override;
    int TextHeight(int kind) override;
    int TextWidth(int kind, const char* text) override;
    void TextInkRows(int kind, const char* text, int& top, int& bottom) override;
    void FillRectangle(int x1, int y1, int x2, int y2, int fillKind, int ignored) override;
    void FrameRectangle(int x1, int y1, int x2, int y2, int flag, int ignored) override;
    void RasterLine(int x1, int y1, int x2, int y2, int style) override;
    void RefLine(int x1, int y1, int x2, int y2, int other) override;
    void FillBand(int x1, int top1, int bottom1, int x2, int top2, int bottom2, int kind) override;
    void SetClip(int x1, int y1, int x2, int y2) override;
    void ErrorBar(int x, int y1, int y2, int mode) override;
    void DataLine(int x1, int y1, int x2, int y2, int which) override;
    void Arrow(int x1, int y1, int x2, int y2, int which) override;
    void Marker(int x, int y, int which, int small) override;
    // The picture's name is 32 hexadecimal digits of the SHA-256 of the key
    // and of everything else the drawing reads: every setting (told apart
    // from its absence, R_A_Setup::digest) and the graph width. When the page
    // sink still keeps the file of that name as it registered it
    // (keepsTempFile), the picture is shown and registered again and nothing
    // is drawn; otherwise the next picture drawn gets the name. A picture
    // format that draws nothing, or an empty key, never reuses.
    bool ReusePicture(int kind, const char* caption, std::string_view key) override;

    // A new picture's file path and URL: graph folder (or URL prefix) + base
    // name + "." + picture format. The base name is the one ReusePicture
    // chose; without one it joins, with "-", a random number, the time in
    // seconds modulo 12071, this object's picture counter, the process id and
    // a sequence number that never repeats within a run, so no two such
    // pictures of any run share a name.
    void MakePictureName(std::string& path, std::string& url);
    // The picture format as read at creation, lower case.
    const std::string& pictureFormat() const { return format_; }

    struct Clip {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    const Clip& clip() const { return clip_; }
    // The open canvases (tests look at what was drawn).
    const R_A_BitmapCanvas* bitmap() const { return bitmap_.get(); }
    const R_A_VectorCanvas* vector() const { return vector_.get(); }

private:
    enum class Format { kNone, kBmp, kPcx, kWmf };

    // Writes fragment code (or its default): fragment bytes as they stand,
    // a1 and a2 through the filter. A pending caret is written first.
    void WriteTemplate(int code, const char* def, std::string_view a1 = {}, std::string_view a2 = {});
    void WriteFragment(int index, std::string_view a1 = {}, std::string_view a2 = {});
    // Running text: a caret before a digit makes a superscript, two carets
    // one caret; the character itself passes the filter.
    void PutChar(char c);
    void PutFiltered(std::string_view text);
    void PutRaw(std::string_view text);
    void FlushCaret();
    int IntSetting(int code, int def) const;
    // The raster face of a text kind.
    const R_A_BitmapFont& FaceOf(int kind) const;
    void SetBitmapPalette(R_A_BitmapSave& saver) const;
    void SetVectorPalette(R_A_VectorCanvas& canvas) const;
    // Draws a raster line when a raster canvas is open.
    void RasterDraw(int x1, int y1, int x2, int y2, int entry, unsigned pattern, int width);
    // Completes the open metafile and registers it; false when it failed.
    bool CloseVector();
    const char* StringSetting(int code, const char* def) const;

    const R_A_Setup& settings_;
    R_A_Output& sink_;
    const R_A_Parameters& params_;
    std::string format_;
    Format formatKind_ = Format::kNone;
    Clip clip_;
    std::string imageUrlBase_;
    std::string graphDirectory_;
    std::string graphUrlBase_;
    std::unique_ptr<R_A_BitmapCanvas> bitmap_;
    std::unique_ptr<R_A_VectorCanvas> vector_;
    std::string vectorPath_;
    // The name ReusePicture chose for the next picture, empty for none.
    std::string nextPictureName_;
    bool pendingCaret_ = false;
    int32_t pictureCounter_ = 1;
};
