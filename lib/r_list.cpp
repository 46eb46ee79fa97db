// R_List (see r_list.h).
#include "r_list.h"

#include "r_assert.h"
#include "r_inputstream.h"
#include "r_integer.h"
#include "r_outputstream.h"
#include "r_xmlparameters.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
// Returned by reference when nothing matches, so it has to outlive every caller's use, which a
// namespace-level object does.
const std::string kEmpty;
// Element codes, in the order of the paths that the parse registers.
enum Code { kItem = 0 };
// The fewest bytes one stored item takes: an empty text and an undefined number.
constexpr long long kMinItemBytes = 3 + 2;
}  // namespace

const R_String& R_List::getText(int index) const {
    R_REQUIRE(index >= 0 && index < getCount(), "index >= 0 && index < count.get()");
    return texts_[static_cast<size_t>(index)];
}

const R_Number& R_List::getValue(int index) const {
    R_REQUIRE(index >= 0 && index < getCount(), "index >= 0 && index < count.get()");
    return values_[static_cast<size_t>(index)];
}

const std::string& R_List::findText(double x, bool bestFit) const {
    // best starts at kEmpty, which marks "no candidate yet"; every stored value is defined because
    // add refuses undefined ones.
    const std::string* best = &kEmpty;
    double bestDistance = 0.0;
    for (size_t i = 0; i < values_.size(); ++i) {
        double v = values_[i].get();
        // An exact match returns at once. Otherwise, with bestFit, the smallest squared distance
        // wins, and on a tie the earliest item, since only a strictly smaller distance replaces
        // it: values 1 and 4 with x = 2.5 both give 2.25, so the text of 1 is returned. Without
        // bestFit a miss gives the empty text.
        if (v == x) return texts_[i].str();
        double d = (x - v) * (x - v);
        if (bestFit && (best == &kEmpty || d < bestDistance)) {
            best = &texts_[i].str();
            bestDistance = d;
        }
    }
    return *best;
}

const std::string& R_List::findText(const R_Number& number, bool bestFit) const {
    // An undefined number matches nothing and gives the empty text.
    return number.isDefined() ? findText(number.get(), bestFit) : kEmpty;
}

bool R_List::add(const R_String& text, const R_Number& value) {
    // Values act as keys: an undefined value, or one equal to a stored value, is refused. The scan
    // is linear, so loading n items takes about n² / 2 comparisons.
    if (!value.isDefined()) return false;
    for (const R_Number& v : values_)
        if (v.get() == value.get()) return false;
    texts_.push_back(text);
    values_.push_back(value);
    return true;
}

void R_List::clear() {
    texts_.clear();
    values_.clear();
}

bool R_List::parseXML(std::string_view textXML, R_XMLErrorReporter* reporter) {
    // A list takes one load only. The flag is set before parsing, so a second call trips the
    // requirement even when this one failed, and so does a parse after read.
    R_REQUIRE(!loaded_, "!text && !value");
    loaded_ = true;
    texts_.reserve(32);
    values_.reserve(32);
    R_XMLParser parser(8192, reporter);
    bool ok = parser.parseString(textXML, *this, {"item"});
    // No item element at all is an error here, unlike read with mayBeEmpty.
    if (ok && getCount() == 0) {
        parser.error("List items missing.");
        ok = false;
    }
    if (ok) return true;
    parser.error("Error while processing list.");
    // On failure the list is emptied, so no partial list is kept.
    clear();
    return false;
}

const char* R_List::process(int code, const std::string& text, const R_XMLParameters& params) {
    if (code != kItem) return "undefined code in list";
    R_String itemText;
    // The item text is trimmed. Without a value attribute the number stays undefined, so add
    // refuses the item and the parse gets the duplicate-item message.
    itemText.setTrimmed(text);
    R_Number value;
    const char* attr = params.getParam("value");
    if (attr) value.parseText(attr);
    return add(itemText, value) ? nullptr : "wrong or duplicate list item";
}

void R_List::writeXML(R_XMLTextOutput& out) const {
    for (int i = 0; i < getCount(); ++i) {
        out.openTag("item");
        // Every digit, so that a file converted from the binary form holds the same values.
        out.putAttributeNumber("value", values_[static_cast<size_t>(i)]);
        out.endOpenTag();
        out.putTextObject(texts_[static_cast<size_t>(i)]);
        out.closeTag("item");
    }
}

void R_List::read(R_InputStream& in, bool& ok, bool mayBeEmpty) {
    if (!ok) return;
    // The list is emptied before anything is read, so a failed load leaves it empty and never
    // mixed with old items.
    clear();
    loaded_ = true;
    if (!in.expectCode(kTypeCode)) {
        ok = false;
        return;
    }
    R_Integer count(in, ok);
    // kMinItemBytes is long long, so the product cannot overflow int32: a count of 1000 needs at
    // least 5000 bytes left, which rejects a damaged count before the loop. A negative count
    // fails, and so does zero unless mayBeEmpty.
    if (!ok || count.get() < (mayBeEmpty ? 0 : 1) || in.cannotHold(count.get() * kMinItemBytes)) {
        ok = false;
        return;
    }
    for (int32_t i = 0; ok && i < count.get(); ++i) {
        R_String text(in, ok);
        R_Number value(in, ok);
        // An undefined or repeated value in the stream fails the whole load, just as in XML.
        if (ok && !add(text, value)) ok = false;
    }
    if (!ok || !in.isOk()) {
        ok = false;
        clear();
    }
}

void R_List::write(R_OutputStream& out) const {
    out.putByte(kTypeCode);
    // The count is written as a whole R_Integer, with its own type code, to match read's
    // R_Integer(in, ok).
    R_Integer(getCount()).write(out);
    for (int i = 0; i < getCount(); ++i) {
        texts_[static_cast<size_t>(i)].write(out);
        values_[static_cast<size_t>(i)].write(out);
    }
}
