// R_KnowledgeTool (see r_knowledgetool.h): argument handling, form detection,
// the two loads with their error texts, the conversions and the check.
#include "r_knowledgetool.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string_view>

#include "r_file.h"
#include "r_knowledgecheck.h"
#include "r_supertextfactory.h"
#include "r_xmlerrorreporter.h"

namespace {

// Printed after the one-line problem of every usage error, so a wrong command line always shows
// the whole syntax.
const char kUsageText[] =
    "usage: pelam-kb xml2bin IN.xml OUT.dat   convert the XML form to the binary form\n"
    "       pelam-kb bin2xml IN.dat OUT.xml   convert the binary form to the XML form\n"
    "       pelam-kb check FILE               load a knowledge base (either form) and report\n"
    "                                         its problems, one line each\n";

// Passes every load message on to the tool's error output, prefixed with the
// file; unlike the program's reporter it keeps all of them.
class ToolReporter : public R_XMLErrorReporter {
public:
    // path_ is held by reference, so the reporter must not outlive the string it was built from;
    // load() keeps both in one scope.
    ToolReporter(std::ostream& err, const std::string& path) : err_(err), path_(path) {}
    void report(std::string_view message) override {
        err_ << "pelam-kb: " << path_ << ": " << message << '\n';
    }

private:
    std::ostream& err_;
    const std::string& path_;
};

// Writes the problem, then the full usage text, and returns kUsage (2) so run() can return it
// directly.
int usage(std::ostream& err, const std::string& problem) {
    err << "pelam-kb: " << problem << '\n' << kUsageText;
    return R_KnowledgeTool::kUsage;
}

// Returns kFailed so callers can return it directly; load() ignores the value and returns false
// itself.
int fail(std::ostream& err, const std::string& path, const std::string& problem) {
    err << "pelam-kb: " << path << ": " << problem << '\n';
    return R_KnowledgeTool::kFailed;
}

// Any form other than Binary is named "XML"; load() only calls it with Xml or Binary.
const char* formName(R_KnowledgeTool::Form form) {
    return form == R_KnowledgeTool::Form::Binary ? "binary" : "XML";
}

// Loads path into file. want is the form the command expects; Unknown
// accepts either. false after the reason went to err.
bool load(R_File& file, const std::string& path, R_KnowledgeTool::Form want, std::ostream& err) {
    using Form = R_KnowledgeTool::Form;
    // detectForm fills problem only when the file is unreadable.
    std::string problem;
    Form form = R_KnowledgeTool::detectForm(path, problem);
    // Every enumerator is handled, so only a readable file of a known form gets past this switch.
    switch (form) {
        case Form::Unreadable: fail(err, path, "cannot read the file: " + problem); return false;
        case Form::Empty: fail(err, path, "the file is empty"); return false;
        case Form::Unknown:
            fail(err, path, "neither the XML nor the binary form of a knowledge base");
            return false;
        case Form::Xml:
        case Form::Binary: break;
    }
    // For example, bin2xml given an XML file has want Binary and form Xml, giving "holds the XML
    // form, not the binary form".
    if (want != Form::Unknown && form != want) {
        fail(err, path,
             std::string("holds the ") + formName(form) + " form, not the " + formName(want) + " form");
        return false;
    }
    // The binary reader takes no reporter, so any failure gets this one generic message.
    if (form == Form::Binary) {
        if (file.ReadBinary(path)) return true;
        fail(err, path, "not a valid knowledge base (binary form): damaged, truncated or of another version");
        return false;
    }
    // An XML load reports its own messages through the reporter, so no further line is written
    // when it fails.
    ToolReporter reporter(err, path);
    return file.LoadXML(path, &reporter);
}

// from is the input's form; the output is always written in the other one.
int convert(const std::string& in, const std::string& out, R_KnowledgeTool::Form from, std::ostream& err) {
    R_File file(&R_SuperTextFactory::instance());
    if (!load(file, in, from, err)) return R_KnowledgeTool::kFailed;
    // Cleared so that an errno left over from loading is not given as the reason for a failed
    // write.
    errno = 0;
    bool written = from == R_KnowledgeTool::Form::Xml ? file.WriteBinary(out) : file.WriteXML(out);
    if (!written) {
        // A write that fails without setting errno is reported as "write failed".
        std::string reason = errno ? std::strerror(errno) : "write failed";
        return fail(err, out,
                    "cannot write the " + std::string(from == R_KnowledgeTool::Form::Xml ? "binary" : "XML") +
                        " form (" + reason + "); any previous file is unchanged");
    }
    return R_KnowledgeTool::kOk;
}

// Accepts either form; problem lines go to out and not err, and any problem at all makes the exit
// status kFailed.
int check(const std::string& path, std::ostream& out, std::ostream& err) {
    R_File file(&R_SuperTextFactory::instance());
    if (!load(file, path, R_KnowledgeTool::Form::Unknown, err)) return R_KnowledgeTool::kFailed;
    std::vector<std::string> problems = R_KnowledgeCheck::run(file);
    for (const std::string& line : problems) out << line << '\n';
    return problems.empty() ? R_KnowledgeTool::kOk : R_KnowledgeTool::kFailed;
}

}  // namespace

// Reads at most the first 64 bytes; the rest of the file is never looked at.
R_KnowledgeTool::Form R_KnowledgeTool::detectForm(const std::string& path, std::string& problem) {
    // Cleared so that the strerror text below belongs to this open or read.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = errno ? std::strerror(errno) : "cannot open";
        return Form::Unreadable;
    }
    char head[64];
    // A file shorter than 64 bytes sets eofbit together with failbit, and the test below treats
    // that as a normal short read.
    in.read(head, sizeof head);
    if (in.bad() || (in.fail() && !in.eof())) {
        // A folder opens but cannot be read.
        problem = errno ? std::strerror(errno) : "read error";
        return Form::Unreadable;
    }
    // gcount is the number of bytes actually read, for example 10 for a 10-byte file.
    std::string_view bytes(head, static_cast<size_t>(in.gcount()));
    if (bytes.empty()) return Form::Empty;
    // Tested before the byte-order mark is removed, and only when at least two bytes were read.
    if (bytes.size() >= 2 && bytes[0] == '\x09' && bytes[1] == '\x05') return Form::Binary;
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // Only space, tab, CR and LF count as white space; if all the bytes read are white space, the
    // result is Unknown.
    size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '<' ? Form::Xml : Form::Unknown;
}

// Checks run in this order: no command, unknown command, wrong file count, empty name, and for
// conversions only, an input that is also the output.
int R_KnowledgeTool::run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usage(err, "no command given");
    const std::string& command = args[0];
    // Computed before the command is validated; an unknown command is rejected on the next line.
    size_t files = command == "check" ? 1 : 2;
    if (command != "check" && command != "xml2bin" && command != "bin2xml")
        return usage(err, "unknown command \"" + command + "\"");
    // args includes the command, so "xml2bin a.xml" has size 2 against the 3 needed and gives
    // "xml2bin takes two files, not 1".
    if (args.size() != files + 1)
        return usage(err, command + " takes " + (files == 1 ? "one file" : "two files") + ", not " +
                              std::to_string(args.size() - 1));
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i].empty()) return usage(err, "empty file name");
    if (command == "check") return check(args[1], out, err);
    // Compares the names as given, so only the same spelling of the path is refused.
    if (files == 2 && args[1] == args[2]) return usage(err, "the output would replace the input");
    // The command fixes the input form: xml2bin reads Xml and bin2xml reads Binary.
    return convert(args[1], args[2], command == "xml2bin" ? Form::Xml : Form::Binary, err);
}
