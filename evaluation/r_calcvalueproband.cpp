// R_CalcValueProband (see r_calcvalueproband.h).
#include "r_calcvalueproband.h"

#include "r_calcresults.h"
#include "r_calcvalue.h"
#include "r_evaluationcache.h"
#include "r_file.h"
#include "r_proband.h"
#include "r_variable.h"

namespace {

// Selects which member of an item a column writes: x or y.
enum class Column { X, Y };

R_Number& cell(R_CalcItem& item, Column column) { return column == Column::X ? item.x : item.y; }

// Fills one column of the list from variable varIndex, by its kind: the
// age-coding variable gives the record ages, a measured variable the
// proband's values, a calculated variable its equation's results.
bool fillColumn(R_CalcValue& value, Column column, const R_File& file, const R_Proband& proband,
                const R_Number& age, int varIndex, int depth) {
    // An index outside the file's variables cannot be read and fails the whole value.
    if (varIndex < 0 || varIndex >= file.getStatistics().getVarCount()) return false;
    const R_Variable& variable = file.getVariable(varIndex);
    int count = value.count();
    // The list already has one item per record, because evaluateRaw resized it, so each loop
    // writes record r into item r.
    if (variable.isAge()) {
        for (int r = 0; r < count; ++r) cell(value.itemAt(r), column) = proband.getRecordAge(r);
        return true;
    }
    if (variable.isMeasured()) {
        // The proband's measured values are found by position in the followed-variable list,
        // looked up through the variable's id.
        int position = file.getFollowedVars().findPosition(file.getStatistics().getVarId(varIndex));
        // A proband without this variable leaves the column as it is.
        if (position < 0) return true;
        for (int r = 0; r < count; ++r) cell(value.itemAt(r), column) = proband.getFollowedValue(r, position);
        return true;
    }
    if (!variable.isCalculated()) return false;
    R_CalcResults results(variable.getMethods());
    // A record-relative equation is evaluated once per record, with that record as the visit. A
    // one-item result gives its y, a scalar gives its value, and anything else leaves the cell
    // undefined.
    if (results.dependsOnVisit()) {
        for (int r = 0; r < count; ++r) {
            if (!results.evaluate(file, proband, age, r, depth + 1)) return false;
            const R_CalcValue& v = results.values();
            R_Number& target = cell(value.itemAt(r), column);
            if (v.hasSingleItem()) {
                target = v.getSingleItem().y;
            } else if (v.isScalar()) {
                target = v.getScalar();
            } else {
                target.setUndefined();
            }
        }
        return true;
    }
    // Otherwise one evaluation without a current record serves all records. Item k of the result
    // gives its y to item k, and surplus items on either side are ignored. A result that is not an
    // x/y list leaves the column unchanged.
    if (!results.evaluate(file, proband, age, -1, depth + 1)) return false;
    const R_CalcValue& v = results.values();
    if (v.isXY())
        for (int k = 0; k < v.getN() && k < count; ++k) cell(value.itemAt(k), column) = v.getItem(k).y;
    return true;
}

bool evaluateRaw(R_CalcValue& value, const R_File& file, const R_Proband& proband, const R_Number& age,
                 int varIndex, int depth) {
    if (varIndex < 0 || varIndex >= file.getStatistics().getVarCount()) return false;
    const R_Variable& variable = file.getVariable(varIndex);
    // An anamnestic variable gives one scalar. A calculated one whose result is not a scalar
    // leaves value cleared but still succeeds.
    if (variable.isAnamnestic()) {
        if (variable.isMeasured()) {
            R_Number n;
            proband.getAnamnesticValue(file.getStatistics().getVarId(varIndex), n);
            value.setValue(n);
            return true;
        }
        if (!variable.isCalculated()) return false;
        R_CalcResults results(variable.getMethods());
        bool ok = results.evaluate(file, proband, age, -1, depth + 1);
        if (ok && results.values().isScalar()) value.setValue(results.values().getScalar());
        return ok;
    }
    if (!variable.isFollowed()) return false;
    // A followed variable gives one item per record, each with its record age. x and y are then
    // filled from the variable's x and y references, x first, and either one failing fails the
    // value.
    value.resize(proband.getRecordCount());
    const R_XYVar& xy = variable.getXYRef();
    if (xy.getX() < 0 || xy.getY() < 0) return false;
    for (int r = 0; r < value.count(); ++r) value.itemAt(r).age = proband.getRecordAge(r);
    if (!fillColumn(value, Column::X, file, proband, age, xy.getX(), depth)) return false;
    return fillColumn(value, Column::Y, file, proband, age, xy.getY(), depth);
}

}  // namespace

bool R_CalcValueProband::evaluate(R_CalcValue& value, const R_File& file, const R_Proband& proband,
                                  const R_Number& age, int varIndex, int depth) {
    // The depth is reported before the depth check, as in R_CalcResults::evaluate, so a call that
    // fails for depth still raises its callers' heights.
    R_EvaluationCache* cache = R_EvaluationCache::current();
    if (cache) cache->reach(depth);
    if (depth > R_CalcResults::kMaxDepth) return false;
    value.clear();
    // Unknown sex is checked before the cache lookup, so such a proband's undefined value is never
    // kept.
    if (!proband.isSexDefined()) return true;
    int outer = 0;
    if (cache) {
        const R_EvaluationCache::Entry* kept = cache->findVariable(file, proband, age, varIndex);
        switch (cache->use(kept, depth)) {
            case R_EvaluationCache::Use::kValue: value.copy(kept->value); return true;
            case R_EvaluationCache::Use::kFailure: return false;
            case R_EvaluationCache::Use::kCompute: break;
        }
        outer = cache->begin(depth);
    }
    bool ok = evaluateRaw(value, file, proband, age, varIndex, depth);
    // A failed evaluation may have filled part of the list. Clearing it means a failure never
    // keeps or returns partial data.
    if (ok) {
        value.normalize();
    } else {
        value.clear();
    }
    if (cache) {
        int height = cache->end(depth, outer);
        cache->keepVariable(file, proband, age, varIndex, value, ok, height, depth);
    }
    return ok;
}
