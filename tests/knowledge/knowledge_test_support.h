// Helpers shared by the knowledge tests: a load run with a collecting error
// reporter, and the check that a load reports what a case expects.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "r_a_errorreporter.h"

// Runs load(reporter) with a collecting reporter; *messages receives its text.
template <typename Load>
bool loadReporting(Load load, std::string* messages = nullptr) {
    R_A_ErrorReporter reporter;
    bool ok = load(&reporter);
    if (messages) *messages = reporter.getText();
    return ok;
}

// The load succeeded exactly when no message is expected, and every expected
// message was reported.
inline void expectMessages(bool ok, const std::string& messages, const std::vector<std::string>& expected) {
    EXPECT_EQ(ok, expected.empty()) << messages;
    for (const std::string& m : expected)
        EXPECT_NE(messages.find(m), std::string::npos) << m << "\n" << messages;
}
