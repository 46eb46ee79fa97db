// The page advisor's template commands, for the advisor's own sources only:
// what one run of execute computes (Frame), an entry of the command table
// (Command) and the handlers of the table grouped by command family
// (Commands). The anamnestic and the followed form of a variable command are
// one handler told which side it reads (Side). Each family's handlers live in
// a source file of their own; the table that maps names to them is in
// pelam_advisor_commands.cpp.
#pragma once

#include <string>
#include <string_view>

#include "pelam_advisor.h"

class R_Number;

// What one run of execute computes for its own text.
struct Pelam_Advisor::Frame {
    const R_A_Parameters& params;
    R_A_Output& sink;
    const R_A_Setup& settings;
    int depth;
    int& rememberedProband;  // what this execute puts back at its end
    // The command running: a block command's parsed then-part and else-part.
    const R_A_Template::Token* token = nullptr;
    // The window of the list over the selected children: the first shown
    // (counted among the selected), how many a page shows, how many are
    // selected; computed when a window command first needs it.
    bool windowKnown = false;
    int top = 0;
    int size = 50;
    int selected = 0;
    // Knowledge-file variable indices of the current anamnestic and followed
    // variable, -1 when the loop context has none.
    int anamnesticVar = -1;
    int followedVar = -1;
};

struct Pelam_Advisor::Command {
    std::string_view name;  // lower case
    CommandFn run;
};

struct Pelam_Advisor::Commands {
    using A = Pelam_Advisor;

    // The command of the name, in any case of ASCII letters, or null when
    // there is none.
    static const Command* find(std::string_view name);

    // Which variable a variable command reads: the anamnestic one of
    // for-each-anamnestic or the followed one (of the current measurement) of
    // for-each-followed.
    enum class Side { kAnamnestic, kFollowed };
    using SideFn = void (*)(A&, Frame&, Side);
    // A table entry for one side of a variable command.
    template <SideFn run, Side side>
    static void onSide(A& a, Frame& f) {
        run(a, f, side);
    }

    // Shared by the families.
    static R_Proband& proband(A& a) { return *a.req_.currentProband; }
    // Runs the block's then-part once for each of count elements with index
    // set to the element.
    static void loop(A& a, Frame& f, int count, int& index);
    // The typed text of the field when the form is shown again after its
    // command was not applied; otherwise what the command stored shows.
    static void typedOr(A& a, Frame& f, std::string_view field, CommandFn stored);
    // The text percent-encoded.
    static std::string encoded(std::string_view text);

    // Proband: the database record of the loop or the TEMP proband.
    static void probandLoop(A& a, Frame& f, bool selectedOnly, bool windowed);
    static void forEachProband(A& a, Frame& f);
    static void forEachSelectedProband(A& a, Frame& f);
    static void ifProbandDefined(A& a, Frame& f);
    static void ifProbandIsSelected(A& a, Frame& f);
    static void ifProbandDobDefined(A& a, Frame& f);
    static void ifProbandSexMale(A& a, Frame& f);
    static void ifProbandSexFemale(A& a, Frame& f);
    static void ifAnyProbands(A& a, Frame& f);
    static void getProbandName(A& a, Frame& f);
    static void getProbandComment(A& a, Frame& f);
    static void getProbandDob(A& a, Frame& f);
    static void getProbandId(A& a, Frame& f);
    static void getProbandIndex(A& a, Frame& f);
    static void getProbandCount(A& a, Frame& f);
    static void getProbandXml(A& a, Frame& f);
    static void getProbandXmlEscaped(A& a, Frame& f);
    static void getProbandCgi(A& a, Frame& f);
    static void forceProbandReset(A& a, Frame& f);

    // Measurement of the current proband.
    static void forEachMeasure(A& a, Frame& f);
    static void ifAnyMeasures(A& a, Frame& f);
    static void ifMeasureDateDefined(A& a, Frame& f);
    static void getMeasureCount(A& a, Frame& f);
    static void getMeasureDate(A& a, Frame& f);
    static void getMeasureAge(A& a, Frame& f);
    static void getMeasureAgeRounded(A& a, Frame& f);
    static void getMeasureComment(A& a, Frame& f);
    static void getMeasureId(A& a, Frame& f);
    static void getMeasureOrder(A& a, Frame& f);

    // Window of the list over the selected children.
    static void forEachSelectedProbandInWindow(A& a, Frame& f);
    static void ifWindowPrevious(A& a, Frame& f);
    static void ifWindowNext(A& a, Frame& f);
    static void getWindowTopPrevious(A& a, Frame& f);
    static void getWindowTopNext(A& a, Frame& f);

    // Variable, one handler for both sides.
    static int contextOf(Side side);
    // The context that the proband's value of the variable asks for.
    static int valueContextOf(Side side);
    // The loop index of the side's variables.
    static int& indexOf(A& a, Side side);
    static int variableOf(const Frame& f, Side side);
    static const R_Variable& variable(A& a, const Frame& f, Side side);
    // The proband's value of the variable (in the current measurement).
    static const R_Number& valueOf(A& a, Side side);
    static void forEachVariable(A& a, Frame& f, Side side);
    static void getVariableName(A& a, Frame& f, Side side);
    static void getVariableUnit(A& a, Frame& f, Side side);
    static void getVariableId(A& a, Frame& f, Side side);
    static void getVariableHelpId(A& a, Frame& f, Side side);
    static void getVariableValue(A& a, Frame& f, Side side);
    static void getVariableMin(A& a, Frame& f, Side side);
    static void getVariableMax(A& a, Frame& f, Side side);
    static void getTypedVariableValue(A& a, Frame& f, Side side);
    static void ifVariableDefined(A& a, Frame& f, Side side);
    static void ifVariableList(A& a, Frame& f, Side side);
    static void ifVariableReal(A& a, Frame& f, Side side);
    static void ifVariableHasHelp(A& a, Frame& f, Side side);
    static void ifVariableRelevant(A& a, Frame& f, Side side);
    static void ifVariableMin(A& a, Frame& f, Side side);
    static void ifVariableMax(A& a, Frame& f, Side side);

    // List item of the current list variable (anamnestic first). itemSide
    // gives the side whose item the loop context holds; false for none.
    static bool itemSide(A& a, Side& side);
    static void forEachListItem(A& a, Frame& f);
    static void getListItemName(A& a, Frame& f);
    static void getListItemValue(A& a, Frame& f);
    static void ifListItemSelected(A& a, Frame& f);
    static void ifTypedListItemSelected(A& a, Frame& f);

    // Knowledge text.
    static void forEachText(A& a, Frame& f);
    static void ifTextAvailable(A& a, Frame& f);
    static void getTextName(A& a, Frame& f);
    static void getTextId(A& a, Frame& f);
    static void getTextMeta(A& a, Frame& f);
    static void getText(A& a, Frame& f);

    // The request, the program and the knowledge file.
    static void getCommandOrder(A& a, Frame& f);
    static void getFileComment(A& a, Frame& f);
    static void getFileCopyright(A& a, Frame& f);
    static void getProgramVersion(A& a, Frame& f);
    static void getSearchedText(A& a, Frame& f);
    static void getSearchedTextCgi(A& a, Frame& f);
    static void getKnowledgeBaseUrl(A& a, Frame& f);
    static void getPageBaseUrl(A& a, Frame& f);
    static void getTodayDate(A& a, Frame& f);
    static void getUserCss(A& a, Frame& f);

    // Notices of the request's outcome.
    static void ifSearchedNotFound(A& a, Frame& f);
    static void ifCommandRefused(A& a, Frame& f);
    static void ifInputIgnored(A& a, Frame& f);
    static void ifSaveFailed(A& a, Frame& f);
    static void ifProbandNotFound(A& a, Frame& f);
    static void ifDatabaseDamaged(A& a, Frame& f);
    static void ifDatabaseReadOnly(A& a, Frame& f);
    static void ifCommandNotApplied(A& a, Frame& f);
    static void getDatabaseFile(A& a, Frame& f);
    static void getIgnoredFields(A& a, Frame& f);
    // The then-part with measure as the current measurement when holds, else
    // the else-part.
    static void runWithMeasure(A& a, Frame& f, bool holds, int measure);
    // A new measurement refused for the stored measurement whose fields it
    // would replace: the then-part runs with that measurement current.
    static void ifMeasureOccupied(A& a, Frame& f);
    static void getOccupiedFields(A& a, Frame& f);
    // The measurement that the request's "new" command stored: the then-part
    // runs with it current.
    static void ifMeasureAdded(A& a, Frame& f);

    // A form shown again after its command was not applied: each field as
    // typed, else what its stored value command shows.
    static void getTypedProbandName(A& a, Frame& f);
    static void getTypedProbandComment(A& a, Frame& f);
    static void getTypedProbandDob(A& a, Frame& f);
    static void getTypedMeasureDate(A& a, Frame& f);
    static void getTypedMeasureAge(A& a, Frame& f);
    static void getTypedMeasureComment(A& a, Frame& f);
    static void typedSex(A& a, Frame& f, int sex, CommandFn stored);
    static void ifTypedSexMale(A& a, Frame& f);
    static void ifTypedSexFemale(A& a, Frame& f);

    // A field of the form that was refused (not understood, or occupied): the
    // then-part runs with it as the field that get-refused-why explains, so
    // that the page tells the refusal beside the field.
    static void refusedBlock(A& a, Frame& f, std::string_view field);
    static void ifRefusedProbandName(A& a, Frame& f);
    static void ifRefusedProbandDob(A& a, Frame& f);
    static void ifRefusedProbandComment(A& a, Frame& f);
    static void ifRefusedMeasureDate(A& a, Frame& f);
    static void ifRefusedMeasureAge(A& a, Frame& f);
    static void ifRefusedMeasureComment(A& a, Frame& f);
    static void ifRefusedVariable(A& a, Frame& f, Side side);
    // Why the field of the running refusal block was refused, as " (why)", or
    // nothing when the refusal alone says it.
    static void getRefusedWhy(A& a, Frame& f);
};
