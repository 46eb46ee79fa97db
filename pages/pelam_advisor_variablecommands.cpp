// Page advisor, template commands of variables (see pelam_advisor_commands.h):
// each command of an anamnestic variable has a twin for the followed
// variable, and one handler serves both, told the side it reads; then the
// items of a list variable.
#include <string>

#include "pelam_advisor_commands.h"
#include "r_file.h"
#include "r_sex.h"
#include "r_variable.h"

// ---------------------------------------------------------------------------
// Variable: the side decides the context bit, the index of the loop and the
// proband's value (anamnestic, or followed in the current measurement).

int Pelam_Advisor::Commands::contextOf(Side side) {
    return side == Side::kAnamnestic ? CTX_ANAMNESTIC : CTX_FOLLOWED;
}

int Pelam_Advisor::Commands::valueContextOf(Side side) {
    return side == Side::kAnamnestic ? CTX_PROBAND | CTX_ANAMNESTIC
                                     : CTX_PROBAND | CTX_MEASURE | CTX_FOLLOWED;
}

int Pelam_Advisor::Commands::variableOf(const Frame& f, Side side) {
    return side == Side::kAnamnestic ? f.anamnesticVar : f.followedVar;
}

const R_Variable& Pelam_Advisor::Commands::variable(A& a, const Frame& f, Side side) {
    return a.variable(variableOf(f, side));
}

const R_Number& Pelam_Advisor::Commands::valueOf(A& a, Side side) {
    if (side == Side::kAnamnestic) return proband(a).getAnamnesticValue(a.req_.anamnesticIndex);
    return proband(a).getFollowedValue(a.req_.measureIndex, a.req_.followedIndex);
}

int& Pelam_Advisor::Commands::indexOf(A& a, Side side) {
    return side == Side::kAnamnestic ? a.req_.anamnesticIndex : a.req_.followedIndex;
}

// The loop leaves its index at -1.
void Pelam_Advisor::Commands::forEachVariable(A& a, Frame& f, Side side) {
    int& index = indexOf(a, side);
    loop(a, f, side == Side::kAnamnestic ? a.anamnesticCount() : a.followedCount(), index);
    index = -1;
}

void Pelam_Advisor::Commands::getVariableName(A& a, Frame& f, Side side) {
    if (a.contextHolds(contextOf(side))) a.putFiltered(f, variable(a, f, side).getName().str());
}

void Pelam_Advisor::Commands::getVariableUnit(A& a, Frame& f, Side side) {
    if (a.contextHolds(contextOf(side))) a.putFiltered(f, variable(a, f, side).getUnit().str());
}

void Pelam_Advisor::Commands::getVariableId(A& a, Frame& f, Side side) {
    if (a.contextHolds(contextOf(side)))
        a.putFiltered(f, a.file_.getStatistics().getVarId(variableOf(f, side)));
}

void Pelam_Advisor::Commands::getVariableHelpId(A& a, Frame& f, Side side) {
    if (a.contextHolds(contextOf(side))) a.putFiltered(f, variable(a, f, side).getHelpId().str());
}

void Pelam_Advisor::Commands::getVariableValue(A& a, Frame& f, Side side) {
    if (a.contextHolds(valueContextOf(side))) a.putValue(f, variableOf(f, side), valueOf(a, side));
}

void Pelam_Advisor::Commands::getVariableMin(A& a, Frame& f, Side side) {
    if (a.contextHolds(contextOf(side))) a.putNumber(f, variable(a, f, side).getInterval().getMin());
}

void Pelam_Advisor::Commands::getVariableMax(A& a, Frame& f, Side side) {
    if (a.contextHolds(contextOf(side))) a.putNumber(f, variable(a, f, side).getInterval().getMax());
}

void Pelam_Advisor::Commands::getTypedVariableValue(A& a, Frame& f, Side side) {
    if (!a.contextHolds(contextOf(side))) return;
    CommandFn stored = side == Side::kAnamnestic ? onSide<getVariableValue, Side::kAnamnestic>
                                                 : onSide<getVariableValue, Side::kFollowed>;
    typedOr(a, f, a.file_.getStatistics().getVarId(variableOf(f, side)), stored);
}

void Pelam_Advisor::Commands::ifVariableDefined(A& a, Frame& f, Side side) {
    if (a.contextHolds(valueContextOf(side))) a.runBlock(f, valueOf(a, side).isDefined());
}

void Pelam_Advisor::Commands::ifVariableList(A& a, Frame& f, Side side) {
    if (a.contextHolds(contextOf(side))) a.runBlock(f, variable(a, f, side).isList());
}

void Pelam_Advisor::Commands::ifVariableReal(A& a, Frame& f, Side side) {
    if (a.contextHolds(contextOf(side))) a.runBlock(f, variable(a, f, side).isReal());
}

// A help id that names a text of the knowledge file.
void Pelam_Advisor::Commands::ifVariableHasHelp(A& a, Frame& f, Side side) {
    if (!a.contextHolds(contextOf(side))) return;
    const R_String& help = variable(a, f, side).getHelpId();
    a.runBlock(f, !help.empty() && a.file_.findText(help.c_str()) >= 0);
}

// The variable applies to the proband's sex; never to a proband without one.
void Pelam_Advisor::Commands::ifVariableRelevant(A& a, Frame& f, Side side) {
    if (!a.contextHolds(CTX_PROBAND | contextOf(side))) return;
    int sex = proband(a).getSex();
    a.runBlock(f, sex != r_sex::kUndefined && variable(a, f, side).isOfSex(sex));
}

void Pelam_Advisor::Commands::ifVariableMin(A& a, Frame& f, Side side) {
    if (a.contextHolds(contextOf(side)))
        a.runBlock(f, variable(a, f, side).getInterval().getMin().isDefined());
}

void Pelam_Advisor::Commands::ifVariableMax(A& a, Frame& f, Side side) {
    if (a.contextHolds(contextOf(side)))
        a.runBlock(f, variable(a, f, side).getInterval().getMax().isDefined());
}

// ---------------------------------------------------------------------------
// List item: of the anamnestic variable when it is a list, else of the
// followed one.

// The side whose list the item commands read, or false when neither holds.
bool Pelam_Advisor::Commands::itemSide(A& a, Side& side) {
    if (a.contextHolds(CTX_ANAMNESTIC_ITEM)) {
        side = Side::kAnamnestic;
        return true;
    }
    if (a.contextHolds(CTX_FOLLOWED_ITEM)) {
        side = Side::kFollowed;
        return true;
    }
    return false;
}

void Pelam_Advisor::Commands::forEachListItem(A& a, Frame& f) {
    int n = 0;
    for (Side side : {Side::kAnamnestic, Side::kFollowed}) {
        if (n == 0 && a.contextHolds(contextOf(side)) && variable(a, f, side).isList())
            n = variable(a, f, side).getList().getCount();
    }
    if (n > 0) {
        loop(a, f, n, a.req_.itemIndex);
        a.req_.itemIndex = -1;
    }
}

void Pelam_Advisor::Commands::getListItemName(A& a, Frame& f) {
    Side side;
    if (itemSide(a, side)) a.putFiltered(f, variable(a, f, side).getList().getText(a.req_.itemIndex).str());
}

void Pelam_Advisor::Commands::getListItemValue(A& a, Frame& f) {
    Side side;
    if (itemSide(a, side)) a.putNumber(f, variable(a, f, side).getList().getValue(a.req_.itemIndex));
}

// The proband's value of the variable equals the item's; neither part runs
// when the item's value is undefined.
void Pelam_Advisor::Commands::ifListItemSelected(A& a, Frame& f) {
    for (Side side : {Side::kAnamnestic, Side::kFollowed}) {
        int itemBit = side == Side::kAnamnestic ? CTX_ANAMNESTIC_ITEM : CTX_FOLLOWED_ITEM;
        if (!a.contextHolds(valueContextOf(side) | itemBit)) continue;
        const R_Number& item = variable(a, f, side).getList().getValue(a.req_.itemIndex);
        if (!item.isDefined()) break;
        const R_Number& value = valueOf(a, side);
        a.runBlock(f, value.isDefined() && value.get() == item.get());
        return;
    }
}

void Pelam_Advisor::Commands::ifTypedListItemSelected(A& a, Frame& f) {
    Side side;
    std::string typed;
    if (!itemSide(a, side) ||
        !a.typedField(f.params, a.file_.getStatistics().getVarId(variableOf(f, side)), typed)) {
        ifListItemSelected(a, f);
        return;
    }
    R_Number value;
    value.parseText(typed);
    const R_Number& item = variable(a, f, side).getList().getValue(a.req_.itemIndex);
    a.runBlock(f, value.isDefined() && item.isDefined() && value.get() == item.get());
}
