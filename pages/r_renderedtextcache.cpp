// Rendered knowledge texts kept between requests (see r_renderedtextcache.h).
#include "r_renderedtextcache.h"

#include "r_a_parameters.h"
#include "r_a_setup.h"
#include "r_evaluationcache.h"
#include "r_file.h"
#include "r_number.h"
#include "r_proband.h"
#include "r_sha256.h"

std::string R_RenderedTextCache::requestPartOf(const R_A_Setup& settings, const R_A_Parameters& params,
                                               std::initializer_list<std::string_view> places) {
    R_Sha256 sha;
    // Every setting, told apart from its absence.
    const R_Sha256::Digest settingsDigest = settings.digest();
    sha.add(settingsDigest.data(), settingsDigest.size());
    // Every parameter of the request and its date.
    sha.addText(params.getPage());
    const char* context = params.getContext();
    // The flag tells a null context from an empty one, which both hash the same text.
    sha.addInt(context ? 1 : 0);
    sha.addText(context ? std::string_view(context) : std::string_view());
    // Each parameter type adds its flag before its text, so an undefined parameter differs from
    // one defined as empty.
    for (int type = 0; type < R_A_Parameters::_parTypeCount; ++type) {
        bool defined = params.isDefined(type);
        sha.addInt(defined ? 1 : 0);
        sha.addText(defined ? std::string_view(params.get(type)) : std::string_view());
    }
    // The count goes in before the name and value pairs, as places.size() does before the places,
    // so the number of entries is part of the digest.
    sha.addInt(params.getCount());
    for (int i = 0; i < params.getCount(); ++i) {
        sha.addText(params.getName(i));
        sha.addText(params.getValue(i));
    }
    R_Date today = params.getToday();
    // Year, month and day are hashed only for a defined date; the flag keeps an undefined date
    // apart from any real one.
    sha.addInt(today.isDefined() ? 1 : 0);
    if (today.isDefined()) {
        sha.addInt(today.getYear());
        sha.addInt(today.getMonth());
        sha.addInt(today.getDay());
    }
    sha.addUInt64(places.size());
    for (std::string_view place : places) sha.addText(place);
    return R_Sha256::bytes(sha.finish());
}

std::string R_RenderedTextCache::keyOf(const R_File& file, int textIndex, const R_Proband* proband,
                                       const R_Number& age, std::string_view requestPart) {
    // An empty key makes replay and keep do nothing, so nothing is cached for an unloaded file.
    if (!file.isOk()) return std::string();
    R_Sha256 sha;
    const R_Sha256::Digest& base = file.digest();
    sha.add(base.data(), base.size());
    sha.addInt(textIndex);
    // The flag keeps a rendering for no child apart from one for a child, whose stored form is
    // hashed only when present.
    sha.addInt(proband ? 1 : 0);
    if (proband) {
        R_Sha256::Digest child = R_EvaluationCache::digestOf(*proband);
        sha.add(child.data(), child.size());
    }
    sha.addInt(age.isDefined() ? 1 : 0);
    sha.addDouble(age.isDefined() ? age.get() : 0.0);
    sha.addText(requestPart);
    return R_Sha256::bytes(sha.finish());
}

// The entry's bytes and file names are copied under the lock and written after it is released, so
// the mutex is not held while the sink writes.
bool R_RenderedTextCache::replay(const std::string& key, R_A_Output& sink) {
    if (key.empty()) return false;
    std::string bytes;
    std::vector<std::string> files;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = index_.find(key);
        if (found == index_.end()) return false;
        // Splice moves the entry to the front as most recently used; list iterators stay valid, so
        // index_ needs no update.
        order_.splice(order_.begin(), order_, found->second);
        bytes = found->second->bytes;
        files = found->second->files;
    }
    // Every file is checked before anything is written, so a replay that fails leaves the sink
    // untouched.
    for (const std::string& file : files)
        if (!sink.keepsTempFile(file)) return false;
    sink.putText(bytes);
    // The files are registered again only after the text is written, which makes them the sink's
    // newest.
    for (const std::string& file : files) sink.addTempFile(file);
    return true;
}

void R_RenderedTextCache::keep(const std::string& key, Recorder& recorder) {
    // A recorder that saw error, begin or end is spoiled, and its rendering is dropped.
    if (key.empty() || recorder.spoiled_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = index_.find(key);
    // An existing entry under the same key is removed from both list and map first, because
    // emplace would not overwrite it.
    if (found != index_.end()) {
        order_.erase(found->second);
        index_.erase(found);
    }
    // The recorder's bytes and files are moved out, which leaves its buffers in a moved-from
    // state.
    order_.push_front(Rendering{key, std::move(recorder.bytes_), std::move(recorder.files_)});
    index_.emplace(key, order_.begin());
    // Eviction takes entries from the back: with kCapacity 64, keeping a 65th rendering drops the
    // least recently used one, found in index_ by its stored key.
    while (order_.size() > kCapacity) {
        index_.erase(order_.back().key);
        order_.pop_back();
    }
}

size_t R_RenderedTextCache::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_.size();
}

// An error marks the recording spoiled and is still passed on, so the target reports it as usual.
void R_RenderedTextCache::Recorder::error(int code, const char* text) {
    spoiled_ = true;
    target_.error(code, text);
}

// A text's rendering neither begins nor ends the page; one that did is not kept.
void R_RenderedTextCache::Recorder::begin() {
    spoiled_ = true;
    target_.begin();
}

void R_RenderedTextCache::Recorder::end() {
    spoiled_ = true;
    target_.end();
}

// Each byte is recorded and forwarded, so the kept bytes equal exactly what the target received.
void R_RenderedTextCache::Recorder::putChar(char c) {
    bytes_.push_back(c);
    target_.putChar(c);
}

void R_RenderedTextCache::Recorder::putText(std::string_view text) {
    bytes_.append(text);
    target_.putText(text);
}

// Temporary file names are recorded in order so that replay can check and register the same files.
void R_RenderedTextCache::Recorder::addTempFile(std::string_view name) {
    files_.emplace_back(name);
    target_.addTempFile(name);
}
