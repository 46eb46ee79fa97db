// R_GraphPlotDefinition: one plot of a graph block: the equation whose values
// are plotted, an optional arrow equation whose points the arrows point to,
// and a flag word saying how the plot is drawn.
// Binary form (inside the block record): the flag word, the method equation
// and, with bit 16 only, the arrow equation.
#pragma once

#include <cstdint>
#include <memory>

#include "r_equation.h"
#include "r_integer.h"

class R_File;
class R_InputStream;
class R_OutputStream;
class R_XMLParameters;
class R_XMLTextOutput;

class R_GraphPlotDefinition {
public:
    static constexpr int32_t kConnect = 1;
    static constexpr int32_t kPrimary = 2;
    static constexpr int32_t kSmall = 4;
    static constexpr int32_t kArrow = 16;
    static constexpr int32_t kMarks = 32;

    R_GraphPlotDefinition();
    ~R_GraphPlotDefinition();

    // Flags from "connect", "size", "type" and "marks"; the method from
    // "method" and the arrow from "arrow" (each exactly one method). False when
    // the method is missing or either equation fails.
    bool loadXML(const R_XMLParameters& attributes, const R_File& file);
    // ok-flag rule; an equation that does not hold exactly one method clears ok.
    void readBinary(R_InputStream& in, bool& ok);
    void writeBinary(R_OutputStream& out) const;
    // The attributes of the open "plot" element.
    void writeXML(R_XMLTextOutput& out, const R_File& file) const;

    const R_Equation& getMethod() const { return *method; }
    const R_Equation& getArrow() const { return *arrow; }
    int32_t getFlags() const { return flags.get(); }
    bool isConnect() const { return flags.testBits(kConnect); }
    bool isPrimary() const { return flags.testBits(kPrimary); }
    bool isSmall() const { return flags.testBits(kSmall); }
    bool hasArrow() const { return flags.testBits(kArrow); }
    bool isMarks() const { return flags.testBits(kMarks); }

private:
    std::unique_ptr<R_Equation> method;
    std::unique_ptr<R_Equation> arrow;
    R_Integer flags;
};
