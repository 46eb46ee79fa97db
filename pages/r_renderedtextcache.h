// R_RenderedTextCache: knowledge texts as the pages rendered them, kept
// between requests. A rendering is kept under a digest of everything that
// shapes its bytes (the caller builds it with keyOf: the knowledge base and
// the text, the child's stored form, the age, and with requestPartOf every
// setting, every parameter of the request and the output's places), so a kept rendering is
// only ever used where rendering again would write the same bytes. It keeps
// the temporary files (pictures) it refers to; it is used only while the
// sink still keeps every one of them, and registers them again as newest. A
// rendering that reported an error is not kept. At most kCapacity renderings
// are kept, the least recently used given up first.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "r_a_output.h"

class R_A_Parameters;
class R_A_Setup;
class R_File;
class R_Number;
class R_Proband;

class R_RenderedTextCache {
public:
    static constexpr size_t kCapacity = 64;

    // The digest of what one request gives every text it renders: every
    // setting, every parameter of the request and its date, and the
    // output's places (picture folder and URL, image URL).
    static std::string requestPartOf(const R_A_Setup& settings, const R_A_Parameters& params,
                                     std::initializer_list<std::string_view> places);
    // The key of text textIndex of file rendered for proband (null: for no
    // child) at age within a request of that requestPart; empty when the
    // knowledge base is not loaded (nothing is then kept).
    static std::string keyOf(const R_File& file, int textIndex, const R_Proband* proband, const R_Number& age,
                             std::string_view requestPart);

    // Writes the rendering kept under key to sink and registers its files
    // again; false (nothing written) when none is kept or a file it refers
    // to is no longer kept by sink.
    bool replay(const std::string& key, R_A_Output& sink);

    // A sink that passes everything on to its target and records it; keep
    // then stores what it recorded, unless an error was reported.
    class Recorder : public R_A_Output {
    public:
        explicit Recorder(R_A_Output& target) : target_(target) {}
        void error(int code, const char* text) override;
        void begin() override;
        void putChar(char c) override;
        void putText(std::string_view text) override;
        void end() override;
        void addTempFile(std::string_view name) override;
        bool keepsTempFile(std::string_view name) const override { return target_.keepsTempFile(name); }

    private:
        friend class R_RenderedTextCache;
        R_A_Output& target_;
        std::string bytes_;
        std::vector<std::string> files_;
        bool spoiled_ = false;
    };

    // Keeps what recorder recorded under key (nothing when key is empty or
    // the rendering reported an error).
    void keep(const std::string& key, Recorder& recorder);

    // How many renderings are kept.
    size_t size() const;

private:
    struct Rendering {
        std::string key;
        std::string bytes;
        std::vector<std::string> files;
    };
    mutable std::mutex mutex_;
    std::list<Rendering> order_;  // most recently used first
    std::unordered_map<std::string, std::list<Rendering>::iterator> index_;
};
