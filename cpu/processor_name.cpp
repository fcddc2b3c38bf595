// SPDX-License-Identifier: BSD-3-Clause
#include "cpu/processor_name.h"

#include <cstring>

#include "base/text.h"
#include "cpu/vendor.h"

namespace zevra {
namespace {

constexpr std::size_t none = std::size_t(-1);

// Positions remembered while the words are classified. The word markers describe only the word
// just before the one being classified; the lasting ones stay until a rule uses them.
enum Marker : unsigned { model, loneLetter, dual, mmx, multiCore, wSlash, apu, markerCount, noMarker = markerCount };
constexpr unsigned wordMarkerCount = multiCore + 1;

enum class Erase { nothing, word, fromMarker }; // fromMarker: from the required marker to the word's end

struct KeywordRule {
    TextSpan word;
    Marker needs; // noMarker when the rule has no condition
    Erase erase;
    Marker sets;
};

// Compared only with words of the same length, case and all. The APU marker holds the position
// after the "APU"; every other marker holds the start of the word that set it.
constexpr KeywordRule keywordRules[] = {
    // word                  needs       erase               sets
    {text("w/"),             noMarker,   Erase::nothing,     wSlash},
    {text("CPU"),            noMarker,   Erase::word,        noMarker},
    {text("AMD"),            noMarker,   Erase::word,        noMarker},
    {text("VIA"),            noMarker,   Erase::word,        noMarker},
    {text("IDT"),            noMarker,   Erase::word,        noMarker},
    {text("MMX"),            noMarker,   Erase::nothing,     mmx},
    {text("APU"),            noMarker,   Erase::word,        apu},
    {text("Dual"),           noMarker,   Erase::nothing,     dual},
    {text("Core"),           dual,       Erase::fromMarker,  multiCore},
    {text("Intel"),          noMarker,   Erase::word,        noMarker},
    {text("Cyrix"),          noMarker,   Erase::word,        noMarker},
    {text("model"),          noMarker,   Erase::nothing,     model},
    {text("Mobile"),         multiCore,  Erase::word,        noMarker},
    {text("family"),         noMarker,   Erase::word,        noMarker},
    {text("Genuine"),        noMarker,   Erase::word,        noMarker},
    {text("unknown"),        model,      Erase::fromMarker,  noMarker},
    {text("QuadCore"),       noMarker,   Erase::word,        multiCore},
    {text("Six-Core"),       noMarker,   Erase::word,        multiCore},
    {text("Graphics"),       apu,        Erase::fromMarker,  noMarker},
    {text("Enhanced"),       mmx,        Erase::fromMarker,  noMarker},
    {text("Processor"),      noMarker,   Erase::word,        noMarker},
    {text("processor"),      noMarker,   Erase::word,        noMarker},
    {text("Transmeta"),      noMarker,   Erase::word,        noMarker},
    {text("Dual-Core"),      noMarker,   Erase::word,        multiCore},
    {text("Quad-Core"),      noMarker,   Erase::word,        multiCore},
    {text("Eight-Core"),     noMarker,   Erase::word,        multiCore},
    {text("extensions"),     wSlash,     Erase::fromMarker,  noMarker},
    {text("Triple-Core"),    noMarker,   Erase::word,        multiCore},
};

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

class Normaliser {
public:
    explicit Normaliser(char* brand) : b(brand)
    {
        for (std::size_t& mark : marks)
            mark = none;
        for (std::size_t& mark : previous)
            mark = none;
    }

    std::size_t run()
    {
        removeBracketsAndSeparators();
        for (std::size_t start = 0, end; (start = nextWord(start, end)) < brandStringLength; start = end)
            classify(start, end);
        if (atSign != none && isBlank(0, atSign)) {
            std::memset(b, 0, brandStringLength);
            return 0;
        }
        return compact();
    }

private:
    char* b;
    std::size_t marks[markerCount];       // the current word's word markers, and the lasting ones
    std::size_t previous[wordMarkerCount]; // the word markers the word before set
    std::size_t atSign = none;             // the last '@'
    bool frequency = false;                // a model number has been seen: what follows the '@' goes

    // The first word at or after from, and its end; brandStringLength when there is none.
    std::size_t nextWord(std::size_t from, std::size_t& end) const
    {
        while (from < brandStringLength && b[from] == ' ')
            ++from;
        end = from;
        while (end < brandStringLength && b[end] != ' ')
            ++end;
        return from;
    }

    void blank(std::size_t from, std::size_t to) { std::memset(b + from, ' ', to - from); }

    bool isBlank(std::size_t from, std::size_t to) const
    {
        for (std::size_t i = from; i < to; ++i)
            if (b[i] != ' ')
                return false;
        return true;
    }

    // A bracketed run swallows everything up to its ')' (or the end), an '@' inside it too;
    // brackets do not nest.
    void removeBracketsAndSeparators()
    {
        bool bracketed = false;
        for (std::size_t i = 0; i < brandStringLength; ++i) {
            const char c = b[i];
            if (bracketed) {
                bracketed = c != ')';
                b[i] = ' ';
            } else if (c == '(') {
                bracketed = true;
                b[i] = ' ';
            } else if (c == '\t' || c == '\0' || c == '@') {
                if (c == '@')
                    atSign = i;
                b[i] = ' ';
            }
        }
    }

    std::size_t& markerPosition(Marker marker) { return marker < wordMarkerCount ? previous[marker] : marks[marker]; }

    void classify(std::size_t start, std::size_t end)
    {
        for (unsigned m = 0; m < wordMarkerCount; ++m) {
            previous[m] = marks[m];
            marks[m] = none;
        }
        if (atSign != none && frequency && start > atSign) {
            blank(start, end);
            return;
        }
        if (end - start > 2 && (isDigit(b[end - 3]) || isCapital(b[end - 3])) && b[end - 2] == 't' && b[end - 1] == 'm') {
            blank(end - 2, end);
            end -= 2;
        }
        if (end - start > 4 && std::memcmp(b + start, "AMD-", 4) == 0) {
            blank(start, start + 4);
            start += 4;
        }
        if (applyKeywordRule(start, end))
            return;
        applyNumberRules(start, end);
    }

    bool applyKeywordRule(std::size_t start, std::size_t end)
    {
        const std::size_t n = end - start;
        if (n == 1 && isCapital(b[start])) {
            marks[loneLetter] = start;
            return true;
        }
        for (const KeywordRule& rule : keywordRules) {
            if (rule.word.length != n || std::memcmp(b + start, rule.word.text, n) != 0)
                continue;
            if (rule.needs != noMarker && markerPosition(rule.needs) == none)
                continue;
            if (rule.erase == Erase::word)
                blank(start, end);
            if (rule.erase == Erase::fromMarker) {
                blank(markerPosition(rule.needs), end);
                markerPosition(rule.needs) = none;
            }
            if (rule.sets != noMarker)
                marks[rule.sets] = rule.sets == apu ? end : start;
            return true;
        }
        return false;
    }

    void applyNumberRules(std::size_t start, std::size_t end)
    {
        const std::size_t n = end - start;
        bool zeros = true, digits = true;
        for (std::size_t i = start; i < end; ++i) {
            zeros = zeros && b[i] == '0';
            digits = digits && isDigit(b[i]);
        }
        if (zeros) {
            blank(start, end);
            return;
        }
        // "M 430" becomes " 430M": the letter follows its number. The position before the digits
        // is a space (words are separated by one at least), and the letter stands before that.
        if (previous[loneLetter] != none && n >= 2 && n <= 5 && digits) {
            const char letter = b[previous[loneLetter]];
            b[previous[loneLetter]] = ' ';
            std::memmove(b + start - 1, b + start, n);
            b[end - 1] = letter;
            --start;
        }
        if (atSign != none)
            for (std::size_t i = start; i + 1 < end; ++i)
                if (isDigit(b[i]) && isDigit(b[i + 1])) {
                    frequency = true;
                    break;
                }
    }

    // Words to the front, one space apart, except next to a '-': "FX" "-8150" gives "FX-8150".
    // The words are gathered into a buffer of their own, every write bounded by its size; the
    // words and their separators never take more room than they had, so the bound only guards.
    std::size_t compact()
    {
        char words[brandStringLength] = {};
        std::size_t written = 0;
        for (std::size_t start = 0, end; (start = nextWord(start, end)) < brandStringLength; start = end) {
            if (written != 0 && words[written - 1] != '-' && b[start] != '-' && written < brandStringLength)
                words[written++] = ' ';
            for (std::size_t i = start; i < end && written < brandStringLength; ++i)
                words[written++] = b[i];
        }
        std::memcpy(b, words, brandStringLength);
        return written;
    }
};

constexpr TextSpan compatibleModelName = text("x86-64 compatible");

static_assert(sizeof(ProcessorInfo::brandBuffer) == brandStringLength);
static_assert(longestVendorTextLength() + 1 + brandStringLength <= sizeof(ProcessorInfo::fullNameBuffer));

} // namespace

std::size_t normaliseBrandString(char (&brand)[brandStringLength])
{
    return Normaliser(brand).run();
}

void buildProcessorNames(const ProcessorReader& reader, uint32_t maxExtendedLeaf, zevCpuVendor vendor,
                         ProcessorInfo& info)
{
    TextSpan model = compatibleModelName;
    if (maxExtendedLeaf >= 0x80000004) {
        // Normalised in a buffer of its own, so that the record only ever holds a finished name.
        char brand[brandStringLength];
        for (uint32_t i = 0; i < 3; ++i) {
            const CpuidRegisters r = reader.cpuid(0x80000002 + i);
            const uint32_t characters[4] = {r.eax, r.ebx, r.ecx, r.edx};
            std::memcpy(brand + 16 * i, characters, sizeof characters);
        }
        const std::size_t n = normaliseBrandString(brand);
        std::memcpy(info.brandBuffer, brand, brandStringLength);
        if (n != 0)
            model = TextSpan{info.brandBuffer, n};
    }
    info.modelName = model;

    const TextSpan vendorName = vendor != zevCpuVendorUnknown ? vendorText(vendor) : TextSpan{nullptr, 0};
    if (vendorName.length == 0) {
        info.fullName = model;
        return;
    }
    char* out = info.fullNameBuffer;
    std::memcpy(out, vendorName.text, vendorName.length);
    out[vendorName.length] = ' ';
    std::memcpy(out + vendorName.length + 1, model.text, model.length);
    info.fullName = TextSpan{info.fullNameBuffer, vendorName.length + 1 + model.length};
}

} // namespace zevra
