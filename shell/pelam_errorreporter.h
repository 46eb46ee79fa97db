// Pelam_ErrorReporter: the shell's sink of XML reader errors. Each error
// becomes an error line of the program log, and an ok flag remembers that an
// error occurred, so start-up can tell whether the knowledge base and the
// proband database loaded cleanly.
#pragma once

#include <string_view>

#include "pelam_log.h"
#include "r_xmlerrorreporter.h"

class Pelam_ErrorReporter : public R_XMLErrorReporter {
public:
    // The log is not owned and outlives the reporter. The flag starts set.
    explicit Pelam_ErrorReporter(Pelam_Log& log) : log_(log) {}

    // Logs "XML Error (<message>)." at level 2 and clears the ok flag.
    void report(std::string_view message) override;
    bool isOk() const { return ok_; }
    void reset() { ok_ = true; }

private:
    Pelam_Log& log_;
    bool ok_ = true;
};
