#include "support/HexFiles.h"

#include "support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace hexfiles {

namespace {

std::string Quoted(const std::filesystem::path& p) {
    const std::string s = p.string();
    // Temporary folders of the tests have plain names; anything else is refused, not quoted.
    if (s.find('\'') != std::string::npos) throw std::runtime_error("unexpected quote in a path");
    return "'" + s + "'";
}

std::string HexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", address);
    return text;
}

std::filesystem::path Convert(const TempFolder& folder, const std::string& name,
                              const std::vector<std::uint8_t>& image, const std::string& command) {
    folder.write(name + ".bin",
                 std::string(reinterpret_cast<const char*>(image.data()), image.size()));
    const std::filesystem::path hex = folder.path() / name;
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(hex)) return {};
    return hex;
}

}  // namespace

std::vector<std::uint8_t> RandomImage(std::size_t size, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> image(size);
    for (auto& b : image) b = static_cast<std::uint8_t>(gen() & 0xFF);
    return image;
}

bool ToolAvailable(const std::string& program) {
    const std::string command = "command -v " + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::filesystem::path WithObjcopy(const TempFolder& folder, const std::string& name,
                                  const std::vector<std::uint8_t>& image, std::uint32_t address) {
    const std::filesystem::path bin = folder.path() / (name + ".bin");
    const std::filesystem::path hex = folder.path() / name;
    return Convert(folder, name, image,
                   "objcopy -I binary -O ihex --change-addresses " + HexAddress(address) + " " +
                       Quoted(bin) + " " + Quoted(hex));
}

std::filesystem::path WithSrecCat(const TempFolder& folder, const std::string& name,
                                  const std::vector<std::uint8_t>& image, std::uint32_t address) {
    const std::filesystem::path bin = folder.path() / (name + ".bin");
    const std::filesystem::path hex = folder.path() / name;
    return Convert(folder, name, image,
                   "srec_cat " + Quoted(bin) + " -binary -offset " + HexAddress(address) + " -o " +
                       Quoted(hex) + " -intel -output_block_size=32");
}

std::string Record(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()),
                                    static_cast<std::uint8_t>(address >> 8),
                                    static_cast<std::uint8_t>(address & 0xFF), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    std::string text = ":";
    char digits[4];
    for (std::uint8_t b : bytes) {
        sum += b;
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += digits;
    }
    std::snprintf(digits, sizeof digits, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return text + digits;
}

std::string DataRecords(const std::vector<std::uint8_t>& image, std::uint16_t address,
                        const std::string& lineEnd) {
    std::string text;
    for (std::size_t at = 0; at < image.size(); at += 16) {
        const std::size_t n = std::min<std::size_t>(16, image.size() - at);
        const std::vector<std::uint8_t> chunk(image.begin() + static_cast<std::ptrdiff_t>(at),
                                              image.begin() + static_cast<std::ptrdiff_t>(at + n));
        text += Record(0x00, static_cast<std::uint16_t>(address + at), chunk) + lineEnd;
    }
    return text;
}

std::string EndRecord(const std::string& lineEnd) { return ":00000001FF" + lineEnd; }

std::string PadTo(std::string content, std::size_t length) {
    if (content.size() > length) throw std::runtime_error("content too long to pad");
    content += std::string(length - content.size(), '\n');
    return content;
}

std::string WithLineEnds(const std::string& text, const std::string& lineEnd) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            result += lineEnd;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::filesystem::path UpgradeFile(const TempFolder& folder) {
    return folder.write("firmware.hex", DataRecords(RandomImage(25600, 7), 0x8000) + EndRecord());
}

}  // namespace hexfiles
