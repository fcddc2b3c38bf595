// SPDX-License-Identifier: BSD-3-Clause
// A strict reader of JSON text, for tests of what tools print: it accepts exactly the grammar of
// RFC 8259 (no trailing commas, no comments, nothing after the value) and says where it stopped
// otherwise.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zevra::test {

// Turns a text into a tree of Json values by recursive descent and lets a test walk that tree with
// accessors that throw on a wrong type. JsonReader::parse runs one reader over the text: value()
// picks a branch from the next byte, calls itself for elements and members, and leaves the tokens
// to string(), number() and literal(). They share the offset at_, which only moves forward. A
// failure throws, so no partial tree is returned. The tree holds its own copies of names, strings
// and numbers, so it may outlive the text.
struct JsonMember;

// type says which other field counts; the rest keep their defaults.
struct Json {
    enum class Type { Null, Boolean, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    std::string number; // the literal as written, so that 64-bit integers stay exact
    std::string string; // \u00XX escapes below 0x100 become that one byte, others UTF-8
    std::vector<Json> array;
    std::vector<JsonMember> members; // in the order written

    bool isNull() const { return type == Type::Null; }
    // The member of an object; throws if there is none, so a missing field fails the test.
    const Json& operator[](std::string_view key) const;
    const std::string& text() const;
    uint64_t unsignedNumber() const;
};

// Holds a Json by value, so it can only be defined once Json is complete.
struct JsonMember {
    std::string first; // the name
    Json second;       // the value
};

inline const Json& Json::operator[](std::string_view key) const
{
    if (type != Type::Object)
        throw std::runtime_error("not an object where member \"" + std::string(key) + "\" was looked up");
    // Duplicate names are all kept by the reader and the first one wins here: {"a":1,"a":2} gives
    // 1 for "a".
    for (const auto& [name, value] : members)
        if (name == key)
            return value;
    throw std::runtime_error("no member \"" + std::string(key) + "\"");
}

inline const std::string& Json::text() const
{
    if (type != Type::String)
        throw std::runtime_error("not a string");
    return string;
}

inline uint64_t Json::unsignedNumber() const
{
    // Only plain digits pass, so -1, 1.0 and 1e3 are refused although they are valid JSON numbers.
    if (type != Type::Number || number.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("not an unsigned integer: " + number);
    // A literal above 18446744073709551615 comes back as that maximum, because strtoull saturates.
    return std::strtoull(number.c_str(), nullptr, 10);
}

class JsonReader {
public:
    // Throws std::runtime_error naming the offset of the first byte that does not fit.
    static Json parse(std::string_view text)
    {
        JsonReader reader(text);
        Json value = reader.value(0);
        reader.space();
        // For "1 2" the value ends at offset 1, space() moves to 2, and the error names offset 2.
        if (reader.at_ != text.size())
            reader.fail("text after the value");
        return value;
    }

private:
    explicit JsonReader(std::string_view text) : text_(text) {}

    [[noreturn]] void fail(const char* what) const
    {
        throw std::runtime_error(std::string("JSON: ") + what + " at offset " + std::to_string(at_));
    }
    bool atEnd() const { return at_ >= text_.size(); }
    // The '\0' at the end matches no token, so callers can compare without a bounds check of their
    // own.
    char peek() const { return atEnd() ? '\0' : text_[at_]; }
    void space()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++at_;
    }
    void expect(char c)
    {
        if (peek() != c)
            fail((std::string("expected '") + c + "'").c_str());
        ++at_;
    }
    void literal(std::string_view word)
    {
        // Near the end substr returns fewer characters, so "tru" compares unequal instead of
        // reading past the text.
        if (text_.substr(at_, word.size()) != word)
            fail("unknown literal");
        at_ += word.size();
    }

    Json value(int depth)
    {
        // Bounds the recursion, and so the stack: the outermost value has depth 0, so 65 nested
        // arrays are read and a 66th throws.
        if (depth > 64)
            fail("nesting too deep");
        space();
        Json json;
        switch (peek()) {
        case '{':
            json.type = Json::Type::Object;
            ++at_;
            space();
            if (peek() == '}') {
                ++at_;
                return json;
            }
            // After a comma the loop demands another name, so {"a":1,} fails in string() at the
            // brace.
            for (;;) {
                space();
                std::string key = string();
                space();
                expect(':');
                json.members.push_back({std::move(key), value(depth + 1)});
                space();
                if (peek() == '}') {
                    ++at_;
                    return json;
                }
                expect(',');
            }
        case '[':
            json.type = Json::Type::Array;
            ++at_;
            space();
            if (peek() == ']') {
                ++at_;
                return json;
            }
            for (;;) {
                // After a comma a value must follow: in [1,] the bracket reaches number(), which
                // fails for want of a digit.
                json.array.push_back(value(depth + 1));
                space();
                if (peek() == ']') {
                    ++at_;
                    return json;
                }
                expect(',');
            }
        case '"':
            json.type = Json::Type::String;
            json.string = string();
            return json;
        case 't':
            literal("true");
            json.type = Json::Type::Boolean;
            json.boolean = true;
            return json;
        case 'f':
            literal("false");
            json.type = Json::Type::Boolean;
            return json;
        case 'n':
            literal("null");
            return json;
        // Any other byte, and the end of the text, lands here and is refused by number() unless it
        // starts a number.
        default:
            json.type = Json::Type::Number;
            json.number = number();
            return json;
        }
    }

    std::string number()
    {
        const std::size_t start = at_;
        const auto digits = [this] {
            const std::size_t first = at_;
            while (peek() >= '0' && peek() <= '9')
                ++at_;
            if (at_ == first)
                fail("expected a digit");
        };
        if (peek() == '-')
            ++at_;
        // A leading zero stands alone: "01" yields "0", and the caller then fails on the 1.
        if (peek() == '0')
            ++at_;
        else
            digits();
        if (peek() == '.') {
            ++at_;
            digits();
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-')
                ++at_;
            digits();
        }
        return std::string(text_.substr(start, at_ - start));
    }

    std::string string()
    {
        expect('"');
        std::string result;
        for (;;) {
            if (atEnd())
                fail("unterminated string");
            // Unsigned, so that bytes from 0x80 up do not turn negative and get caught by the
            // control character test; they are copied unchanged.
            const unsigned char c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"')
                return result;
            if (c < 0x20)
                fail("control character in a string");
            if (c != '\\') {
                result += char(c);
                continue;
            }
            const char escape = peek();
            ++at_;
            switch (escape) {
            case '"': case '\\': case '/': result += escape; break;
            case 'b': result += '\b'; break;
            case 'f': result += '\f'; break;
            case 'n': result += '\n'; break;
            case 'r': result += '\r'; break;
            case 't': result += '\t'; break;
            case 'u': {
                if (at_ + 4 > text_.size())
                    fail("short \\u escape");
                const std::string hex(text_.substr(at_, 4));
                // Checked before the conversion because strtoul would also take leading spaces, a
                // sign or an 0x prefix.
                if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                    fail("bad \\u escape");
                at_ += 4;
                const unsigned code = unsigned(std::strtoul(hex.c_str(), nullptr, 16));
                if (code < 0x100) {
                    result += char(code);
                } else if (code < 0x800) {
                    result += char(0xC0 | (code >> 6));
                    result += char(0x80 | (code & 0x3F));
                } else {
                    result += char(0xE0 | (code >> 12));
                    result += char(0x80 | ((code >> 6) & 0x3F));
                    result += char(0x80 | (code & 0x3F));
                }
                break;
            }
            default:
                fail("unknown escape");
            }
        }
    }

    // Not a copy: the caller's text must stay alive while the reader runs.
    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace zevra::test
