// R_EvaluationCache: what one page request has evaluated, so that a child's
// equations are evaluated once and shared by the table, the notes and the
// graphs of the page. Results are kept by what they were computed from: the
// equation (its stamp, which changes with every load) or variable, the
// knowledge base, the child's state (its stamp, which changes with every
// change of the child), the age and the record. An evaluation fails when its
// nesting goes deeper than the limit, so each result also keeps how deep
// below its own depth its computation went (its height): a result is used at
// any depth from which that height stays within the limit, and from a deeper
// one gives the failure the computation would give; a failure is used only
// at the depth where it happened. A cache lives for one request: Scope
// installs it for the calling thread and drops everything at its end.
// Without a scope nothing is kept and every evaluation is computed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "r_calcvalue.h"
#include "r_number.h"
#include "r_sha256.h"

class R_Equation;
class R_File;
class R_Proband;

class R_EvaluationCache {
public:
    // A kept evaluation: its value, whether it succeeded, its height and
    // the depth it was computed at.
    struct Entry {
        R_CalcValue value;
        bool ok = false;
        int height = 0;
        int depth = 0;
    };
    // What a kept evaluation gives at a depth.
    enum class Use { kCompute, kValue, kFailure };

    // Every evaluation reports its depth first (also one that fails for it).
    void reach(int depth) {
        if (depth > deepest_) deepest_ = depth;
    }
    // How entry (null: none kept) serves an evaluation at depth; a use
    // counts as reaching what its computation reached.
    Use use(const Entry* entry, int depth);
    // Around a computation at depth: begin gives what end needs; end gives
    // the computation's height.
    int begin(int depth) {
        int outer = deepest_;
        deepest_ = depth;
        return outer;
    }
    int end(int depth, int outer) {
        int height = deepest_ - depth;
        if (outer > deepest_) deepest_ = outer;
        return height;
    }

    // The cache of the calling thread while the scope lives; scopes nest.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::unique_ptr<R_EvaluationCache> cache_;
        R_EvaluationCache* previous_;
    };

    // The calling thread's cache, or null outside any scope.
    static R_EvaluationCache* current();

    // What a slot variable (a proband's raw value of knowledge-base variable
    // varIndex) and an equation evaluated to; null when not kept yet. The
    // pointers stay valid until the scope ends.
    const Entry* findVariable(const R_File& file, const R_Proband& proband, const R_Number& age,
                              int varIndex) const;
    void keepVariable(const R_File& file, const R_Proband& proband, const R_Number& age, int varIndex,
                      const R_CalcValue& value, bool ok, int height, int depth);
    const Entry* findEquation(const R_Equation& equation, const R_File& file, const R_Proband& proband,
                              const R_Number& age, int visit) const;
    void keepEquation(const R_Equation& equation, const R_File& file, const R_Proband& proband, const R_Number& age,
                      int visit, const R_CalcValue& value, bool ok, int height, int depth);

    // A slot of an equation: the variable's value after the slot's methods
    // that do not depend on the current record.
    const Entry* findSlot(const R_Equation& equation, int slot, const R_File& file, const R_Proband& proband,
                          const R_Number& age) const;
    void keepSlot(const R_Equation& equation, int slot, const R_File& file, const R_Proband& proband,
                  const R_Number& age, const R_CalcValue& value, bool ok, int height, int depth);

    // The SHA-256 of the proband's stored form (everything it holds), made
    // once per state of the proband while the scope lives.
    const R_Sha256::Digest& probandDigest(const R_Proband& proband);
    // The same without a cache.
    static R_Sha256::Digest computeProbandDigest(const R_Proband& proband);
    // The proband's digest, through the current scope's cache when one is open.
    static R_Sha256::Digest digestOf(const R_Proband& proband);

private:
    struct Key {
        uint64_t what;  // the equation's stamp, 0 for a slot variable
        const R_File* file;
        uint64_t stamp;
        uint64_t age;  // the age's bits, or a pattern no defined age has
        int index;     // the record of an equation, the variable or the slot
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    static void keep(Entry& kept, const R_CalcValue& value, bool ok, int height, int depth);
    static Key keyOf(uint64_t what, const R_File& file, const R_Proband& proband, const R_Number& age, int index);

    std::unordered_map<Key, Entry, KeyHash> variables_;
    std::unordered_map<Key, Entry, KeyHash> equations_;
    std::unordered_map<Key, Entry, KeyHash> slots_;
    std::unordered_map<uint64_t, R_Sha256::Digest> digests_;
    int deepest_ = 0;  // the deepest depth the running computation reached
};
