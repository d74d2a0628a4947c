// "system.dat" from an untrusted file: unpacking and reading the text must
// never crash, whatever the bytes. The input is tried as a file as it stands
// and, enciphered under the key first, as an image whose length field, stream
// and padding the fuzzer controls directly.

#include "media/archive/Blowfish.h"
#include "script/SystemDataFile.h"
#include "script/VariableStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void readImage(std::string_view bytes, std::string_view key) {
    const auto text = quilla::SystemDataFile::unpack(bytes, key);
    if (!text) return;
    quilla::VariableStore store(quilla::VariableScope::System);
    quilla::SystemDataFile::parseText(
        *text, [&store](std::string_view name, std::string_view value) { store.Set(name, value); });
    std::string section;
    store.WriteSection(section);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string key = quilla::SystemDataFile::defaultKey();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readImage(bytes, key);

    quilla::Blowfish cipher;
    if (!cipher.setKey(reinterpret_cast<const std::uint8_t*>(key.data()), key.size())) return 0;
    std::string image(bytes);
    image.resize((image.size() + 7) / 8 * 8, '\0');
    if (cipher.encipher(reinterpret_cast<std::uint8_t*>(image.data()), image.size()))
        readImage(image, key);
    return 0;
}
