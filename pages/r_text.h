// R_Text: one typed block of a knowledge text (paragraph, header, rule,
// image, insert, and later table, graph and auxogram). Each block has its own
// display condition, loads from its XML element (attributes and text) or its
// binary data, writes both forms back and renders through an output device.
// R_SuperText creates the blocks by element name or type tag and owns them.
// Invariant: the ok flag is set only when the block was loaded completely; a
// block that is not ok is kept but never rendered.
#pragma once

#include <string>

#include "r_equation.h"
#include "r_number.h"

class R_File;
class R_InputStream;
class R_OutputInterface;
class R_OutputStream;
class R_Proband;
class R_XMLErrorReporter;
class R_XMLParameters;
class R_XMLTextOutput;

class R_Text {
public:
    // Block types.
    static constexpr int kParagraph = 0;
    static constexpr int kHeader = 1;
    static constexpr int kImage = 2;
    static constexpr int kHRule = 3;
    static constexpr int kTable = 4;
    static constexpr int kGraph = 5;
    static constexpr int kInsert = 6;
    static constexpr int kAuxogram = 7;

    explicit R_Text(int blockType) : type_(blockType) {}
    virtual ~R_Text() = default;
    R_Text(const R_Text&) = delete;
    R_Text& operator=(const R_Text&) = delete;

    // Takes the element's text content; sets the ok flag when it suits.
    virtual void parseBody(const std::string& text, const R_File& file, R_XMLErrorReporter* reporter);
    // The block's own binary data (ok-flag rule).
    virtual void readBinary(R_InputStream& in, bool& ok);
    // Takes the element's attributes; sets the ok flag when they suit.
    virtual void readAttributes(const R_XMLParameters& attributes, const R_File& file);
    virtual void writeBody(R_XMLTextOutput& out, const R_File& file) const;
    virtual void writeBinary(R_OutputStream& out) const;
    virtual void writeAttributes(R_XMLTextOutput& out, const R_File& file) const;
    virtual int layoutKind() const = 0;
    virtual char typeTag() const = 0;
    virtual const char* elementName() const = 0;
    virtual bool isEmptyElement() const = 0;
    // Writes the block through the output; true when it wrote it.
    virtual bool render(const R_File& file, const R_Proband& proband, const R_Number& age,
                        R_OutputInterface& output) const = 0;

    int blockType() const { return type_; }
    const R_Equation& condition() const { return condition_; }
    bool hasCondition() const { return condition_.IsOk(); }
    bool isOk() const { return ok_; }

    // The condition in binary form, read when ok is still set.
    void readCondition(R_InputStream& in, bool& ok);
    void writeCondition(R_OutputStream& out) const;
    // No text or an empty one: no condition, true. Otherwise the condition is
    // loaded from the text; false when it does not load.
    bool parseCondition(const char* text, const R_File& file);
    // Whether the block shows for the proband: true without a condition;
    // otherwise the condition must evaluate and be true.
    bool conditionHolds(const R_File& file, const R_Proband& proband, const R_Number& age) const;

protected:
    void setOk(bool ok) { ok_ = ok; }

private:
    bool ok_ = false;
    R_Equation condition_;
    int type_;
};
