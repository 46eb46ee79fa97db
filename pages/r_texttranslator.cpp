// R_TextTranslator (see r_texttranslator.h).
#include "r_texttranslator.h"

#include "r_file.h"
#include "r_textutil.h"
#include "r_xmlerrorreporter.h"

R_TextTranslator::R_TextTranslator(std::string_view source, const R_File& file, R_XMLErrorReporter* reporter)
    : file_(file), reporter_(reporter) {
    bool inTag = false;
    std::string tag;
    for (char c : source) {
        // Every source backslash becomes a slash, both in text and inside tags. The only
        // backslashes in out_ are therefore the escapes that the translator writes itself.
        if (c == '\\') c = '/';
        if (inTag) {
            // Characters are gathered until '>'; a '<' inside a tag stays part of that tag.
            tag += c;
            if (c == '>') {
                inTag = false;
                // tag is moved into processTag, then cleared so that it is empty again before it
                // is reused.
                processTag(std::move(tag));
                tag.clear();
            }
        } else if (c == '<') {
            // Text before a tag is flushed first, so the escape the tag produces lands after that
            // text in out_.
            flushText();
            inTag = true;
            tag.assign(1, '<');  // not = "<": GCC 12 warns falsely (-Wrestrict) on that form here
        } else {
            text_ += c;
        }
    }
    flushText();
    // A tag still open at the end, or an unclosed bold or italic run, fails the whole text, and
    // out_ is not normalized.
    if (bold_ || italic_ || inTag) {
        report("unfinished tag in text", "p");
        return;
    }
    r_text::normalizeSpace(out_);
    // Text that is empty after normalizeSpace also fails.
    if (out_.empty()) report("no text defined", "p");
}

void R_TextTranslator::flushText() {
    out_ += text_;
    text_.clear();
}

void R_TextTranslator::report(std::string_view what, std::string_view element, bool endTag) {
    // ok_ is cleared on every call, even without a reporter, so any reported error fails the
    // translation.
    ok_ = false;
    if (!reporter_) return;
    std::string message = "error ";
    message += what;
    message += " processing element <";
    if (endTag) message += '/';
    message += element;
    message += '>';
    // For example, what "unknown begin element" with element "u" gives "error unknown begin
    // element processing element <u>"; with endTag set the element reads "</u>".
    reporter_->report(message);
}

void R_TextTranslator::processTag(std::string tag) {
    r_text::normalizeSpace(tag);
    // Tags that checkTag classes as ignored add nothing. Any other class it returns is reported as
    // a wrong standalone element.
    switch (R_XMLParameters::checkTag(tag)) {
        case R_XMLParameters::elementBegin: beginTag(tag); break;
        case R_XMLParameters::elementEnd: endTag(tag); break;
        case R_XMLParameters::elementStandalone: standaloneTag(tag); break;
        case R_XMLParameters::ignored: break;
        default: report("wrong standalone element", R_XMLParameters::elementName(tag)); break;
    }
}

void R_TextTranslator::beginTag(const std::string& tag) {
    // The element is pushed even when it is refused, so a matching end tag still finds it on top
    // of the stack.
    std::string name = tags_.pushElement(tag);
    // Only one style may be open at a time: a <b> inside <i>, the reverse, or a second <b> is
    // reported.
    if (!bold_ && !italic_ && name == "b") {
        out_ += "\\b";
        bold_ = true;
    } else if (!bold_ && !italic_ && name == "i") {
        out_ += "\\i";
        italic_ = true;
    } else {
        report("unknown begin element", name);
    }
}

void R_TextTranslator::endTag(const std::string& tag) {
    std::string name = R_XMLParameters::elementName(tag);
    const R_XMLStack& stack = tags_.getStack();
    // An end tag must match the innermost open element. On a mismatch it reports and leaves the
    // stack unchanged.
    if (!stack.notEmpty() || stack.top() != name) {
        report("wrong structure", name, true);
        return;
    }
    tags_.popElement();
    // For example, "<b>x</b>" yields "\bx\c".
    if (name == "b" && bold_ && !italic_) {
        out_ += "\\c";
        bold_ = false;
    } else if (name == "i" && italic_ && !bold_) {
        out_ += "\\j";
        italic_ = false;
    } else {
        report("unknown end element", name, true);
    }
}

void R_TextTranslator::standaloneTag(const std::string& tag) {
    std::string name = tags_.pushElement(tag);
    // This is the level of the element just pushed, so findNewest reads that element's own
    // attributes.
    int level = tags_.getStack().getCount() - 1;
    char escape = 0;
    const char* attribute = nullptr;
    if (name == "value") {
        escape = 'V';
        attribute = "var";
    } else if (name == "link") {
        escape = 'L';
        attribute = "target";
    } else if (name == "external") {
        escape = 'E';
        attribute = "target";
    }
    // Elements other than value, link and external look up no attribute, so they are always
    // reported below.
    const R_XMLAttributes::Attribute* a = attribute ? tags_.getAttributes().findNewest(attribute, level) : nullptr;
    std::string value;
    if (a)
        for (char c : a->value)
            if (c != '\\') value += c;
    // A value element must name a variable that the statistics know. Link and external targets are
    // only checked for being non-empty.
    bool known = a && !value.empty() && (escape != 'V' || file_.getStatistics().findVar(value) >= 0);
    // A value may be shown as the tables show SD scores or percentiles.
    if (escape == 'V') {
        // A format other than "sd" or "percentile" makes the element wrong; with no format, the
        // plain 'V' escape is kept.
        if (const R_XMLAttributes::Attribute* f = tags_.getAttributes().findNewest("format", level)) {
            if (f->value == "sd") escape = 'S';
            else if (f->value == "percentile") escape = 'P';
            else known = false;
        }
    }
    // Popped before the check below, so a standalone element never stays on the stack.
    tags_.popElement();
    if (!known) {
        report("wrong standalone element", name);
        return;
    }
    // For example, <value var="height" format="percentile" /> appends "\Pheight\".
    out_ += '\\';
    out_ += escape;
    out_ += value;
    out_ += '\\';
}
