// R_AuxogramPainter: draws an auxogram through the output device's picture
// operations: per column its header, frame, scale (its ends, 0 and each whole
// SD that has room), ticks and fine SD lines; per line its name and, in every
// column with a value, a tapered bar from 0 SD to the value, coloured by
// whether the score lies within +-2 SD, and the score written beside it; last
// the 0-SD line of every column.
#pragma once

class R_AuxogramData;
class R_AuxogramLayout;
class R_File;
class R_OutputInterface;
class R_Proband;

class R_AuxogramPainter {
public:
    // Picture kind handed to PictureBegin and PictureEnd.
    static constexpr int kPictureKind = 1;

    R_AuxogramPainter(const R_AuxogramLayout& layout, const R_AuxogramData& data, R_OutputInterface& out)
        : AL(layout), AD(data), OUT(out) {}

    // Draws the whole picture between PictureBegin and PictureEnd; the layout
    // must fit (precondition "AL.fits()").
    void draw(const R_File& file, const R_Proband& proband, const char* caption);

private:
    void drawColumn(const R_File& file, const R_Proband& proband, int column, int scale);
    void drawLine(const R_File& file, int line, int scale);
    void drawValue(double value, int middle, int end, int left, int right, int centre);

    const R_AuxogramLayout& AL;
    const R_AuxogramData& AD;
    R_OutputInterface& OUT;
};
