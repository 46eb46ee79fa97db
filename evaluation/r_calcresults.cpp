// R_CalcResults (see r_calcresults.h).
#include "r_calcresults.h"

#include "r_assert.h"
#include "r_calcexpression.h"
#include "r_calcvalueproband.h"
#include "r_calcvaluemethod.h"
#include "r_evaluationcache.h"
#include "r_equation.h"
#include "r_proband.h"
#include "r_sex.h"
#include "r_stringlist.h"

// Any earlier slots are replaced by one undefined value per variable of the equation, or by none
// when the count is zero or negative.
void R_CalcResults::create(const R_Equation& equation) {
    equation_ = &equation;
    result_.clear();
    slots_.assign(static_cast<size_t>(equation.VariableCount() > 0 ? equation.VariableCount() : 0),
                  R_CalcValue());
}

void R_CalcResults::destroy() {
    slots_.clear();
    result_.resize(0);
}

// Scans every word of every variable definition; the first word that parses as record-relative
// ends the scan with true.
bool R_CalcResults::dependsOnVisit() const {
    R_REQUIRE(equation_, "equation");
    for (int i = 0; i < equation_->VariableCount(); ++i) {
        R_StringList words(equation_->Definition(i).str());
        for (int w = 0; w < words.getCount(); ++w) {
            bool relative = false;
            R_CalcValueMethod::Parse(words.get(w), &relative, nullptr);
            if (relative) return true;
        }
    }
    return false;
}

// Order matters here. The depth is reported to the cache before the depth check, so a call that
// fails for depth still counts in its callers' heights. The cache is consulted only for a loaded
// equation. Between begin and end, the computation's own nesting is measured and kept with the
// result.
bool R_CalcResults::evaluate(const R_File& file, const R_Proband& proband, const R_Number& age, int visit,
                             int depth) {
    R_REQUIRE(equation_, "equation");
    result_.clear();
    R_EvaluationCache* cache = R_EvaluationCache::current();
    if (cache) cache->reach(depth);
    if (depth > kMaxDepth) return false;
    if (!equation_->IsOk()) return false;
    int outer = 0;
    if (cache) {
        const R_EvaluationCache::Entry* kept = cache->findEquation(*equation_, file, proband, age, visit);
        switch (cache->use(kept, depth)) {
            case R_EvaluationCache::Use::kValue: result_.copy(kept->value); return true;
            case R_EvaluationCache::Use::kFailure: return false;
            case R_EvaluationCache::Use::kCompute: break;
        }
        outer = cache->begin(depth);
    }
    bool ok = compute(file, proband, age, visit, depth);
    if (cache) {
        int height = cache->end(depth, outer);
        cache->keepEquation(*equation_, file, proband, age, visit, result_, ok, height, depth);
    }
    return ok;
}

bool R_CalcResults::compute(const R_File& file, const R_Proband& proband, const R_Number& age, int visit,
                            int depth) {
    int sex = proband.getSex();
    R_EvaluationCache* cache = R_EvaluationCache::current();
    R_CalcValueMethod::Context context;
    context.file = &file;
    context.sex = sex;
    context.age = age;
    context.visit = visit;
    // With a cache, each slot's methods are split. The raw value plus the methods before the first
    // record-relative one is looked up, or computed at depth + 1 and kept per slot. Only the
    // record-relative remainder is applied again on each call.
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
        R_CalcValue& slot = slots_[static_cast<size_t>(i)];
        int variable = equation_->VariableId(i);
        std::string_view definition = equation_->Definition(i).str();
        context.varIndex = variable;
        if (!cache) {
            if (!R_CalcValueProband::evaluate(slot, file, proband, age, variable, depth + 1)) return false;
            R_CalcValueMethod::apply(slot, definition, variable, file, sex, age, visit);
            continue;
        }
        // Within a request the part before the first record-relative method is
        // the same for every record: computed once.
        using Part = R_CalcValueMethod::Part;
        // The slot's value is computed at depth + 1 (its variable's depth).
        const R_EvaluationCache::Entry* kept = cache->findSlot(*equation_, i, file, proband, age);
        // A kept failure for this slot fails the whole equation without recomputing it.
        R_EvaluationCache::Use use = cache->use(kept, depth + 1);
        if (use == R_EvaluationCache::Use::kFailure) return false;
        if (use == R_EvaluationCache::Use::kValue) {
            slot.copy(kept->value);
        } else {
            int outer = cache->begin(depth + 1);
            bool ok = R_CalcValueProband::evaluate(slot, file, proband, age, variable, depth + 1);
            if (ok) R_CalcValueMethod::apply(slot, definition, context, Part::kBeforeRelative);
            int height = cache->end(depth + 1, outer);
            cache->keepSlot(*equation_, i, file, proband, age, slot, ok, height, depth + 1);
            // The failure is kept before returning, so later calls in the same request fail from
            // the cache.
            if (!ok) return false;
        }
        R_CalcValueMethod::apply(slot, definition, context, Part::kFromRelative);
    }
    int count = equation_->MethodCount();
    // A single text is an unconditional method. Otherwise texts alternate condition and method:
    // with four texts, 0 and 2 are conditions and 1 and 3 their methods, and the first condition
    // that holds decides. A trailing condition with no method fails once it is reached.
    if (count == 1) return evaluateText(0, false, sex, age, nullptr);
    for (int k = 0; k < count; k += 2) {
        bool holds = false;
        if (!evaluateText(k, true, sex, age, &holds)) return false;
        // A condition without its method cannot be evaluated.
        if (k + 1 >= count) return false;
        if (holds) return evaluateText(k + 1, false, sex, age, nullptr);
    }
    // No condition held, or there were no texts: success with an undefined result.
    result_.clear();
    return true;
}

bool R_CalcResults::evaluateText(int k, bool condition, int sex, const R_Number& age, bool* holds) {
    R_CalcExpression expression(equation_->Method(k).str());
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i)
        expression.setVariable(i, &slots_[static_cast<size_t>(i)]);
    // A method sees no context for a proband of unknown sex: "$M", "$F" and
    // "$I" give 0 and "$A" is undefined; a condition always sees it.
    if (condition || sex == r_sex::kMale || sex == r_sex::kFemale) expression.setContext(sex, age);
    // A malformed text fails the equation and leaves no partial result.
    if (!expression.evaluate()) {
        result_.clear();
        return false;
    }
    // A condition's value only steers the choice; the result stays empty until a method is
    // evaluated.
    if (condition) {
        *holds = expression.getResult().isTrue();
        result_.clear();
    } else {
        result_.copy(expression.getResult());
    }
    return true;
}
