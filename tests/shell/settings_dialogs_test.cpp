// The page style and graph settings dialogs' logic: which style is stored,
// which button a stored graph value checks, and that a graph choice applies
// to the pages' settings at once, neither included.
#include <gtest/gtest.h>

#include "pelam_graphoverride.h"
#include "pelam_stylechoice.h"
#include "r_a_registry.h"
#include "r_a_setupfile.h"
#include "r_filekeystore.h"
#include "r_testtemp.h"

TEST(StyleChoice, StoresOnlyAChangedValidStyle) {
    struct Case {
        const char* id;
        int index;
        bool closes;
        int stored;  // -1: nothing stored
    };
    const Case cases[] = {
        {"same-style", 1, true, -1}, {"other-style", 2, true, 2}, {"none-chosen", -1, false, -1}, {"past-the-list", 3, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_TestTempDir dir;
        R_A_Registry settings(std::make_unique<R_FileKeyStore>(dir.path(), "key"), dir.file("fallback.ini"));
        EXPECT_EQ(Pelam_StyleChoice::choose(settings, 1, 3, c.index), c.closes);
        EXPECT_EQ(settings.getInt("style", -1), c.stored);
    }
}

TEST(GraphOverride, LowestTwoBitsChooseTheButton) {
    struct Case {
        int graphs;
        Pelam_GraphOverride::Choice choice;
    };
    const Case cases[] = {{0, Pelam_GraphOverride::kPercentiles}, {1, Pelam_GraphOverride::kSd},
                          {2, Pelam_GraphOverride::kNeither},     {3, Pelam_GraphOverride::kNeither},
                          {5, Pelam_GraphOverride::kSd},          {6, Pelam_GraphOverride::kNeither},
                          {8, Pelam_GraphOverride::kPercentiles}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphs);
        EXPECT_EQ(Pelam_GraphOverride::choiceOf(c.graphs), c.choice);
    }
}

TEST(GraphOverride, AppliesAtOnceAndNeitherRestoresTheFilesOwnChoice) {
    R_TestTempDir dir;
    const int code = R_A_SetupFile::findIntKey("graph-in-sd");
    for (const char* own : {"graph-in-sd=1\n", ""}) {
        SCOPED_TRACE(own);
        writeWholeFile(dir.file("p.ini"), own);
        R_A_SetupFile texts(dir.file("p.ini"));
        int fileValue = texts.getInt(code, -7);
        Pelam_GraphOverride override(texts);
        override.apply(0);
        EXPECT_EQ(texts.getInt(code, -7), 0);
        override.apply(5);
        EXPECT_EQ(texts.getInt(code, -7), 1);
        override.apply(2);
        EXPECT_EQ(texts.getInt(code, -7), fileValue);
        override.apply(0);
        override.apply(-1);
        EXPECT_EQ(texts.getInt(code, -7), fileValue);
    }
}
