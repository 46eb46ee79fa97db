// A text factory for knowledge tests that load the bundled knowledge base
// only for its variables and references: its texts load from XML and hold
// nothing (their blocks belong to page generation, above this layer).
#pragma once

#include <memory>

#include "r_knowledgetextfactory.h"
#include "r_string.h"

namespace kbtest {

class IgnoredText : public R_KnowledgeText {
public:
    bool LoadXML(const char*, const R_File&, R_XMLErrorReporter*) override { return true; }
    void ReadBinary(R_InputStream&, bool& ok) override { ok = false; }
    void WriteBinary(R_OutputStream&) const override {}
    void WriteXML(R_XMLTextOutput&, const R_File&) const override {}
    const R_String& Id() const override { return empty_; }
    const R_String& Title() const override { return empty_; }
    const R_String& Meta() const override { return empty_; }

private:
    R_String empty_;
};

class IgnoredTexts : public R_KnowledgeTextFactory {
public:
    std::unique_ptr<R_KnowledgeText> createText() const override { return std::make_unique<IgnoredText>(); }
    static const IgnoredTexts& instance() {
        static const IgnoredTexts factory;
        return factory;
    }
};

}  // namespace kbtest
