// The page style and graph settings dialogs' logic: which style is stored,
// which button a stored graph value checks, that a graph choice applies to
// the pages' settings at once, neither included, and that a choice the
// settings store cannot keep is said and keeps the dialog open.
#include <gtest/gtest.h>

#include <functional>

#include "pelam_databasestrings.h"
#include "pelam_graphoverride.h"
#include "pelam_stylechoice.h"
#include "r_a_registry.h"
#include "r_a_setupfile.h"
#include "r_filekeystore.h"
#include "r_testtemp.h"
#include "scripted_ui_host.h"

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
        ScriptedUiHost host;
        EXPECT_EQ(Pelam_StyleChoice::choose(settings, 1, 3, c.index, host), c.closes);
        EXPECT_EQ(settings.getInt("style", -1), c.stored);
        EXPECT_TRUE(host.boxes.empty());
    }
}

// The pages take their style and graph labels from the store: a choice it
// could not keep would silently not apply. It is said where the user chose,
// and the dialog stays open; a style that is already current needs no store.
TEST(SettingsDialogs, AChoiceTheStoreCannotKeepIsSaidAndTheDialogStays) {
    R_TestTempDir dir;
    R_A_Registry unwritable(std::make_unique<R_FileKeyStore>(dir.path(), ""),
                            dir.file("missing/fallback.ini"));
    ASSERT_FALSE(unwritable.setInt("probe", 1));
    struct Case {
        const char* id;
        std::function<bool(R_A_UiHost&)> ok;  // "OK" pressed: true when the dialog closes
        bool closes;
        const char* said;  // nullptr: nothing
    };
    const Case cases[] = {
        {"other style", [&](R_A_UiHost& h) { return Pelam_StyleChoice::choose(unwritable, 1, 3, 2, h); },
         false, pelam_strings::kStyleNotStored},
        {"same style", [&](R_A_UiHost& h) { return Pelam_StyleChoice::choose(unwritable, 1, 3, 1, h); }, true,
         nullptr},
        {"graphs in SD",
         [&](R_A_UiHost& h) { return Pelam_GraphOverride::store(unwritable, Pelam_GraphOverride::kSd, h); },
         false, pelam_strings::kGraphsNotStored},
        {"graphs in neither",
         [&](R_A_UiHost& h) {
             return Pelam_GraphOverride::store(unwritable, Pelam_GraphOverride::kNeither, h);
         },
         false, pelam_strings::kGraphsNotStored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ScriptedUiHost host;
        EXPECT_EQ(c.ok(host), c.closes);
        if (!c.said) {
            EXPECT_TRUE(host.boxes.empty());
            continue;
        }
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, c.said);
        EXPECT_EQ(host.boxes[0].icon, R_A_UiHost::Icon::Error);
    }
}

TEST(GraphOverride, StoresEachChoiceAsTheValueThatShowsIt) {
    R_TestTempDir dir;
    R_A_Registry settings(std::make_unique<R_FileKeyStore>(dir.path(), "key"), dir.file("fallback.ini"));
    ScriptedUiHost host;
    for (Pelam_GraphOverride::Choice choice :
         {Pelam_GraphOverride::kSd, Pelam_GraphOverride::kPercentiles, Pelam_GraphOverride::kNeither}) {
        SCOPED_TRACE(choice);
        ASSERT_TRUE(Pelam_GraphOverride::store(settings, choice, host));
        EXPECT_EQ(Pelam_GraphOverride::choiceOf(settings.getInt("graphs", -1)), choice);
    }
    EXPECT_TRUE(host.boxes.empty());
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

// The dialog ticks the labels the graphs bear: with nothing chosen ("graphs"
// 2, or none stored) that is the settings file's choice, SD where the file
// says nothing, as the pages draw them; never neither.
TEST(GraphOverride, DialogTicksTheLabelsThePagesDrawNow) {
    struct Case {
        const char* id;
        const char* file;  // the settings file's lines
        int graphs;        // the stored "graphs" (-1: none)
        Pelam_GraphOverride::Choice shown;
    };
    const Case cases[] = {
        {"nothing anywhere", "", -1, Pelam_GraphOverride::kSd},
        {"neither chosen", "", 2, Pelam_GraphOverride::kSd},
        {"neither, file in percentiles", "graph-in-sd=0\n", 2, Pelam_GraphOverride::kPercentiles},
        {"neither, file in SD", "graph-in-sd=1\n", 6, Pelam_GraphOverride::kSd},
        {"SD over a file in percentiles", "graph-in-sd=0\n", 5, Pelam_GraphOverride::kSd},
        {"percentiles over a file in SD", "graph-in-sd=1\n", 0, Pelam_GraphOverride::kPercentiles},
        {"percentiles, nothing in the file", "", 8, Pelam_GraphOverride::kPercentiles},
    };
    R_TestTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        writeWholeFile(dir.file("p.ini"), c.file);
        R_A_SetupFile texts(dir.file("p.ini"));
        Pelam_GraphOverride override(texts);
        override.apply(c.graphs);
        EXPECT_EQ(Pelam_GraphOverride::shown(texts), c.shown);
    }
}
