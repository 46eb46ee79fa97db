// R_EvaluationCache: what one page request has evaluated, so that a child's
// equations are evaluated once and shared by the table, the notes and the
// graphs of the page. Results are kept by what they were computed from: the
// equation or variable, the knowledge base, the child's state (its stamp,
// which changes with every change of the child), the age, the record and the
// nesting depth of the evaluation. A cache lives for one request: Scope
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
    // A kept evaluation: its value and whether it succeeded.
    struct Entry {
        R_CalcValue value;
        bool ok = false;
    };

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
    const Entry* findVariable(const R_File& file, const R_Proband& proband, const R_Number& age, int varIndex,
                              int depth) const;
    void keepVariable(const R_File& file, const R_Proband& proband, const R_Number& age, int varIndex, int depth,
                      const R_CalcValue& value, bool ok);
    const Entry* findEquation(const R_Equation& equation, const R_File& file, const R_Proband& proband,
                              const R_Number& age, int visit, int depth) const;
    void keepEquation(const R_Equation& equation, const R_File& file, const R_Proband& proband, const R_Number& age,
                      int visit, int depth, const R_CalcValue& value, bool ok);

    // A slot of an equation: the variable's value after the slot's methods
    // that do not depend on the current record.
    const Entry* findSlot(const R_Equation& equation, int slot, const R_File& file, const R_Proband& proband,
                          const R_Number& age, int depth) const;
    void keepSlot(const R_Equation& equation, int slot, const R_File& file, const R_Proband& proband,
                  const R_Number& age, int depth, const R_CalcValue& value, bool ok);

    // The SHA-256 of the proband's stored form (everything it holds), made
    // once per state of the proband while the scope lives.
    const R_Sha256::Digest& probandDigest(const R_Proband& proband);
    // The same without a cache.
    static R_Sha256::Digest computeProbandDigest(const R_Proband& proband);

private:
    struct Key {
        uint64_t what;  // the equation's stamp, 0 for a slot variable
        const R_File* file;
        uint64_t stamp;
        uint64_t age;  // the age's bits, or a pattern no defined age has
        int index;     // the record of an equation, the variable or the slot
        int depth;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    static Key keyOf(uint64_t what, const R_File& file, const R_Proband& proband, const R_Number& age, int index,
                     int depth);

    std::unordered_map<Key, Entry, KeyHash> variables_;
    std::unordered_map<Key, Entry, KeyHash> equations_;
    std::unordered_map<Key, Entry, KeyHash> slots_;
    std::unordered_map<uint64_t, R_Sha256::Digest> digests_;
};
