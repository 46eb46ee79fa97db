// R_KnowledgeTool: the knowledge-base command "pelam-kb": converts a
// knowledge base between its XML and binary forms and checks one (form told
// by content). It runs one command line and returns the exit status, so the
// command's main() and the tests share it.
// Exit status: 0 success; 1 a file that cannot be read, loaded or written, or
// any problem reported by check; 2 bad arguments (usage printed).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class R_File;

class R_KnowledgeTool {
public:
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;
    static constexpr int kUsage = 2;

    enum class Form { Unreadable, Empty, Xml, Binary, Unknown };

    // Runs args (without the program name): "xml2bin IN OUT", "bin2xml IN OUT"
    // or "check FILE". Problems found by check go to out, one line each; every
    // error goes to err as "pelam-kb: <file>: <what>". Outputs are replaced
    // only when written completely.
    static int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

    // The form of the file by its first bytes: binary when it begins with the
    // file's and the statistics' record codes, XML when the first byte that is
    // not white space (after a UTF-8 byte-order mark) is "<". Unreadable sets
    // problem to the system's reason.
    static Form detectForm(const std::string& path, std::string& problem);
};
