// The evaluations of one request (see r_evaluationcache.h).
#include "r_evaluationcache.h"

#include <bit>

#include "r_bufferoutputstream.h"
#include "r_calcresults.h"
#include "r_equation.h"
#include "r_file.h"
#include "r_proband.h"

namespace {
// Each thread has its own pointer, so requests on different threads each see only their own cache.
thread_local R_EvaluationCache* t_current = nullptr;
// The bits of a quiet NaN that no R_Number holds: an undefined age.
constexpr uint64_t kUndefinedAge = 0x7ff8deadbeef0001ull;

// Folds v into h. The result depends on the order of folding, so swapping fields in KeyHash
// changes the hashes.
uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
}  // namespace

// The previous cache is saved before the new one is installed, so the destructor can restore an
// outer scope; the inner cache and all its entries go with the scope.
R_EvaluationCache::Scope::Scope() : cache_(std::make_unique<R_EvaluationCache>()), previous_(t_current) {
    t_current = cache_.get();
}

R_EvaluationCache::Scope::~Scope() { t_current = previous_; }

R_EvaluationCache* R_EvaluationCache::current() { return t_current; }

size_t R_EvaluationCache::KeyHash::operator()(const Key& k) const {
    uint64_t h = k.what;
    h = mix(h, std::bit_cast<uint64_t>(k.file));
    h = mix(h, k.stamp);
    h = mix(h, k.age);
    h = mix(h, static_cast<uint32_t>(k.index));
    return static_cast<size_t>(h);
}

R_EvaluationCache::Key R_EvaluationCache::keyOf(uint64_t what, const R_File& file, const R_Proband& proband,
                                                const R_Number& age, int index) {
    // Every undefined age maps to one fixed bit pattern, so all undefined ages share a key
    // whatever bits they hold. The proband enters by its stamp, so a changed proband misses every
    // older entry.
    uint64_t ageBits = age.isDefined() ? std::bit_cast<uint64_t>(age.get()) : kUndefinedAge;
    return Key{what, &file, proband.stamp(), ageBits, index};
}

// A successful entry serves any depth. At depth d it gives a failure exactly when d + height
// exceeds kMaxDepth: with height 3 it gives its value at depth 7 (sum 10) and a failure at depth 8
// (sum 11). Either way, the reach is reported as recomputing would report it.
R_EvaluationCache::Use R_EvaluationCache::use(const Entry* entry, int depth) {
    if (!entry) return Use::kCompute;
    if (entry->ok) {
        reach(depth + entry->height);
        return depth + entry->height <= R_CalcResults::kMaxDepth ? Use::kValue : Use::kFailure;
    }
    // A failure may have come from the depth: only where it happened.
    if (entry->depth != depth) return Use::kCompute;
    reach(depth + entry->height);
    return Use::kFailure;
}

const R_EvaluationCache::Entry* R_EvaluationCache::findVariable(const R_File& file, const R_Proband& proband,
                                                                const R_Number& age, int varIndex) const {
    auto found = variables_.find(keyOf(0, file, proband, age, varIndex));
    return found == variables_.end() ? nullptr : &found->second;
}

void R_EvaluationCache::keepVariable(const R_File& file, const R_Proband& proband, const R_Number& age,
                                     int varIndex, const R_CalcValue& value, bool ok, int height, int depth) {
    // operator[] inserts the entry when it is new and overwrites it otherwise. unordered_map keeps
    // references valid across insertions, so pointers returned earlier stay usable.
    keep(variables_[keyOf(0, file, proband, age, varIndex)], value, ok, height, depth);
}

const R_EvaluationCache::Entry* R_EvaluationCache::findEquation(const R_Equation& equation, const R_File& file,
                                                                const R_Proband& proband, const R_Number& age,
                                                                int visit) const {
    // Equations and slots both use the equation's stamp as what but live in separate maps, so a
    // record index and a slot index never collide.
    auto found = equations_.find(keyOf(equation.stamp(), file, proband, age, visit));
    return found == equations_.end() ? nullptr : &found->second;
}

void R_EvaluationCache::keepEquation(const R_Equation& equation, const R_File& file, const R_Proband& proband,
                                     const R_Number& age, int visit, const R_CalcValue& value, bool ok, int height,
                                     int depth) {
    keep(equations_[keyOf(equation.stamp(), file, proband, age, visit)], value, ok, height, depth);
}

const R_EvaluationCache::Entry* R_EvaluationCache::findSlot(const R_Equation& equation, int slot,
                                                            const R_File& file, const R_Proband& proband,
                                                            const R_Number& age) const {
    auto found = slots_.find(keyOf(equation.stamp(), file, proband, age, slot));
    return found == slots_.end() ? nullptr : &found->second;
}

void R_EvaluationCache::keepSlot(const R_Equation& equation, int slot, const R_File& file, const R_Proband& proband,
                                 const R_Number& age, const R_CalcValue& value, bool ok, int height, int depth) {
    keep(slots_[keyOf(equation.stamp(), file, proband, age, slot)], value, ok, height, depth);
}

// All four fields are overwritten, so a recomputed evaluation fully replaces an earlier value or
// failure under the same key.
void R_EvaluationCache::keep(Entry& kept, const R_CalcValue& value, bool ok, int height, int depth) {
    kept.value.copy(value);
    kept.ok = ok;
    kept.height = height;
    kept.depth = depth;
}

R_Sha256::Digest R_EvaluationCache::computeProbandDigest(const R_Proband& proband) {
    R_BufferOutputStream out;
    proband.writeBinary(out);
    R_Sha256 sha;
    sha.add(out.data());
    return sha.finish();
}

R_Sha256::Digest R_EvaluationCache::digestOf(const R_Proband& proband) {
    R_EvaluationCache* cache = current();
    return cache ? cache->probandDigest(proband) : computeProbandDigest(proband);
}

// The digest is keyed by the proband's stamp alone, so it is computed once per state and reused
// until the stamp changes. emplace returns the stored digest, which the map keeps at a stable
// address.
const R_Sha256::Digest& R_EvaluationCache::probandDigest(const R_Proband& proband) {
    auto found = digests_.find(proband.stamp());
    if (found != digests_.end()) return found->second;
    return digests_.emplace(proband.stamp(), computeProbandDigest(proband)).first->second;
}
