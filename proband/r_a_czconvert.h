// R_A_CZConvert: converts 8-bit Czech and Slovak texts between four code
// pages (Windows-1250, ISO 8859-2, CP852, Kamenický) and scores how well a
// text fits the source code page, so that imported DOS data can be guessed
// and turned into Windows-1250. Only the accented letters of the two
// languages are converted; every other byte is kept.
// State: the byte map and the class table are fixed at construction; the
// three counters change only in analyse().
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

class R_String;

class R_A_CZConvert {
public:
    enum Encoding { _enc_Windows = 0, _enc_ISO = 1, _enc_CP852 = 2, _enc_Kamenicky = 3, _enc_Count = 4 };

    // Both codes: preconditions "src >= 0 && src < R_A_CZConvert::_enc_Count"
    // and "dest >= 0 && dest < R_A_CZConvert::_enc_Count" (when they differ).
    R_A_CZConvert(int src, int dest);
    // By name (see encodingCode).
    R_A_CZConvert(std::string_view src, std::string_view dest);

    // The code of an encoding name, compared without case; 0 (Windows-1250)
    // for a name that is not known.
    static int encodingCode(std::string_view name);
    // The same, but -1 for a name that is not known.
    static int findEncoding(std::string_view name);
    // The name is one of a DOS code page (CP852 or Kamenický).
    static bool isDosEncoding(std::string_view name);

    unsigned char convert(unsigned char c) const { return map_[c]; }
    // Every byte up to the terminating zero; nothing for nullptr.
    void convert(char* text) const;
    void convert(R_String& text) const;

    // Counts the bytes of text by class; reset first sets the counters to 0.
    void analyse(std::string_view text, bool reset);
    // (class-1 count - 4 x class-255 count) / characters seen; -1.0 when no
    // character was seen.
    double score() const;

    // 1 for a letter of the table in the source encoding, 255 for a letter
    // only in another encoding, else 0.
    unsigned char classOf(unsigned char c) const { return class_[c]; }

    // The letter table: per row the letter's byte in the four encodings.
    static constexpr int kLetterCount = 46;
    static const std::array<std::array<unsigned char, _enc_Count>, kLetterCount>& letters();

private:
    void build(int src, int dest);

    std::array<unsigned char, 256> map_{};
    std::array<unsigned char, 256> class_{};
    uint32_t seen_ = 0;
    uint32_t native_ = 0;
    uint32_t foreign_ = 0;
};
