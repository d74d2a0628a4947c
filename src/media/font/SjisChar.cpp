/*
 * Passes the code unchanged to sjis::decodeChar, which does the decoding.
 */
#include "media/font/SjisChar.h"

#include "util/ShiftJis.h"

namespace quilla::font {

char32_t codePointOfSjis(int code) { return sjis::decodeChar(code); }

} // namespace quilla::font
