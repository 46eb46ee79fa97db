// Fuzzes the XML reader over a recipient that registers opening, closing and
// text events and reads every collected text again with a reader of its own,
// as the loaders do: any bytes must parse or fail with messages, and must
// convert from the encoding they declare or be refused.
#include "fuzz_support.h"
#include "r_xmlencoding.h"
#include "r_xmlparameters.h"
#include "r_xmlparser.h"

namespace {
class Recipient : public R_XMLRecipient {
public:
    explicit Recipient(int depth) : depth_(depth) {
        const char* paths[] = {"<a", "a:b", ">a:b", "a:b:c", "b", "a:c", "<a:b:c"};
        setCodeCount(7);
        for (int i = 0; i < 7; ++i) setCode(i, paths[i]);
    }
    const char* process(int code, const std::string& text, const R_XMLParameters& params) override {
        if (params.getParam("x") && params.isParam("y", "a", "1")) return "attribute error";
        if (depth_ < 2 && !text.empty()) {
            Recipient inner(depth_ + 1);
            R_XMLParser(64, &reporter_).parseString(text, inner);
        }
        return code == 3 && text == "bad" ? "bad text" : nullptr;
    }
    R_A_ErrorReporter reporter_;
    int depth_;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = fuzz::text(data, size);
    Recipient recipient(0);
    R_XMLParser parser(8192, &recipient.reporter_);
    parser.setTextLimit(1 << 16);
    parser.parseString(text, recipient);
    // The same bytes as a file's: converted from the encoding they declare
    // (never longer), or refused with a reason and left as they were.
    std::string converted = text;
    r_xml::Decoding decoding = r_xml::toWindows1250(converted);
    bool sound = decoding.error.empty() ? converted.size() <= text.size()
                                        : converted == text && decoding.errorAt <= text.size();
    if (!sound) std::abort();
    if (decoding.error.empty()) parser.parseString(converted, recipient);
    return 0;
}
