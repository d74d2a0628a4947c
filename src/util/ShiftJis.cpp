/*
 * Converts text between CP932 and UTF-8 and lower-cases names that are kept in CP932 bytes. Both
 * conversions go through code points and share one two-way table, which is built on first use and
 * only read afterwards. Towards UTF-8, bytes are joined into a code, looked up and written out by
 * appendUtf8; the way back decodes UTF-8 by hand and looks up the code. Lower-casing works on the
 * bytes alone and needs no table.
 */
#include "util/ShiftJis.h"

#include <array>
#include <iconv.h>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quilla::sjis {

std::string lowerName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto b = static_cast<std::uint8_t>(name[i]);
        // Both bytes are taken together: 83 41 42 becomes 83 41 62, as 0x41 is a trail byte and
        // 0x42 a capital. A lead byte at the very end has no partner and is copied alone.
        if (isNameLeadByte(b) && i + 1 < name.size()) {
            out += name[i];
            out += name[++i];
        } else if (b >= 'A' && b <= 'Z') {
            out += static_cast<char>(b + ('a' - 'A'));
        } else {
            out += name[i];
        }
    }
    return out;
}

namespace {

#ifdef QUILLA_CP932_TABLE
// Where the C library has no CP932 converter (the browser build's), the
// table comes compiled in, written from the build machine's iconv in the
// order the converter below would take it.
struct Cp932Entry {
    std::uint16_t code;
    char32_t cp;
};
// The order of the entries matters, because add() keeps the first code it sees for a code point.
constexpr Cp932Entry kCp932[] = {
#include QUILLA_CP932_TABLE
};
#endif

// The CP932 table, built once through iconv: every single byte and every
// lead/trail pair mapped to its code point, and the reverse map.
class Cp932Table {
public:
    static const Cp932Table& get() {
        // A local static is initialised once even when several threads arrive together; after that
        // the table is const, so lookups need no lock.
        static const Cp932Table table;
        return table;
    }

    // Code point of a one- or two-byte sequence, or 0 when it has none.
    char32_t decode(std::uint16_t code) const {
        auto it = toUnicode_.find(code);
        return it == toUnicode_.end() ? 0 : it->second;
    }
    // CP932 code (one or two bytes, high byte first) of a code point, or 0.
    std::uint16_t encode(char32_t cp) const {
        auto it = fromUnicode_.find(cp);
        return it == fromUnicode_.end() ? 0 : it->second;
    }

private:
    Cp932Table() {
#ifdef QUILLA_CP932_TABLE
        for (const Cp932Entry& entry : kCp932)
            add(entry.code, entry.cp);
        return;
#endif
        iconv_t cd = iconv_open("UTF-32LE", "CP932");
        // The maps then stay empty: toUtf8 gives U+FFFD for all but NUL, and fromUtf8 gives '?'
        // for all but ASCII.
        if (cd == reinterpret_cast<iconv_t>(-1))
            return;
        auto convert = [&](const char* in, std::size_t len) -> char32_t {
            char buf[8];
            char* inPtr = const_cast<char*>(in);
            char* outPtr = buf;
            std::size_t inLeft = len, outLeft = sizeof buf;
            // Puts the converter back in its initial state, so a rejected sequence cannot affect
            // the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Only a result of exactly one code point counts: 4 of the 8 bytes used, 4 left.
            // Anything else is reported as unmapped.
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
                outLeft != 4)
                return 0;
            return static_cast<char32_t>(static_cast<std::uint8_t>(buf[0]) |
                                         (static_cast<std::uint8_t>(buf[1]) << 8) |
                                         (static_cast<std::uint8_t>(buf[2]) << 16) |
                                         (static_cast<std::uint8_t>(buf[3]) << 24));
        };
        for (int b = 0; b < 256; ++b) {
            if (isLeadByte(static_cast<std::uint8_t>(b)))
                continue;
            char in[1] = {static_cast<char>(b)};
            // Byte 0 truly maps to code point 0, which otherwise means "no mapping", so it is let
            // through by name.
            if (char32_t cp = convert(in, 1); cp != 0 || b == 0)
                add(static_cast<std::uint16_t>(b), cp);
        }
        // Single bytes went in first and pairs follow in rising order; this is what makes the
        // lowest code win in the reverse map.
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLeadByte(static_cast<std::uint8_t>(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                // The loop covers more trail values than are valid; pairs that iconv rejects come
                // back as 0 and are left out.
                if (char32_t cp = convert(in, 2))
                    add(static_cast<std::uint16_t>(lead << 8 | trail), cp);
            }
        }
        iconv_close(cd);
    }

    void add(std::uint16_t code, char32_t cp) {
        toUnicode_.emplace(code, cp);
        fromUnicode_.emplace(cp, code); // the first (lowest) code wins for duplicates
    }

    std::unordered_map<std::uint16_t, char32_t> toUnicode_;
    std::unordered_map<char32_t, std::uint16_t> fromUnicode_;
};

} // namespace

// The lead byte tells the length and each further byte carries six bits: U+3042 is split into 3, 1
// and 2 and becomes E3 81 82.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t decodeChar(int code) {
    if (code <= 0 || code > 0xFFFF)
        return 0;
    const bool twoBytes = code > 0xFF;
    // The length must agree with the first byte: 0x82A0 passes, while 0x82 alone (a lead byte) and
    // 0x4142 (0x41 leads nothing) are refused.
    if (isLeadByte(static_cast<std::uint8_t>(twoBytes ? code >> 8 : code)) != twoBytes)
        return 0;
    return Cp932Table::get().decode(static_cast<std::uint16_t>(code));
}

std::string toUtf8(std::string_view sjis) {
    const auto& table = Cp932Table::get();
    std::string out;
    out.reserve(sjis.size() * 3 / 2);
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        auto b = static_cast<std::uint8_t>(sjis[i]);
        std::uint16_t code = b;
        // A lead byte at the end of the text stays a one-byte code, for which the iconv-built
        // table has no entry. An unmapped pair uses up both bytes and gives a single U+FFFD.
        if (isLeadByte(b) && i + 1 < sjis.size())
            code = static_cast<std::uint16_t>(b << 8 | static_cast<std::uint8_t>(sjis[++i]));
        char32_t cp = table.decode(code);
        if (cp == 0 && code != 0)
            cp = 0xFFFD;
        appendUtf8(out, cp);
    }
    return out;
}

std::string fromUtf8(std::string_view utf8) {
    const auto& table = Cp932Table::get();
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<std::uint8_t>(utf8[i]);
        char32_t cp;
        int extra;
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // The last continuation byte must still lie inside the text, which also keeps the loop
        // below within bounds.
        bool ok = i + static_cast<std::size_t>(extra) < utf8.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto c = static_cast<std::uint8_t>(utf8[i + k]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        // ASCII bypasses the table, so a NUL is not mistaken for encode()'s 0, and plain text
        // survives even with an empty table.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        std::uint16_t code = table.encode(cp);
        if (code == 0) {
            out += '?';
        } else if (code > 0xFF) {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        } else {
            out += static_cast<char>(code);
        }
    }
    return out;
}

} // namespace quilla::sjis
