// R_GraphRefLinesFormat: the set of reference lines a growth graph draws
// behind the child's values, as the reference data and the drawing ask for
// it: how many lines, the SD position of each and its label.
#pragma once

class R_GraphRefLinesFormat {
public:
    virtual ~R_GraphRefLinesFormat() = default;
    virtual int getLineCount() const = 0;
    // SD position of line index.
    virtual double getLineSD(int index) const = 0;
    // Label text of line index.
    virtual const char* getLineLabel(int index) const = 0;
};
