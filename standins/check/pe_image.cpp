/*
 * Reads a library file whole into memory and picks facts out of its headers by offset, without
 * loading it as a module. ReadPeImage checks two signatures, takes the machine, DLL flag and
 * format, and builds the section table. ExportNames and ReadVersionResource need that table,
 * because the headers give addresses as they will be in memory and FileOffset has to turn them
 * into places in the file. Once the signatures match, a field beyond the end reads as zero, so a
 * cut-off file gives missing facts rather than an error.
 */
#include "standins/check/pe_image.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "standins/common/system_path.h"

namespace bz::check {
namespace {

constexpr std::uint16_t kMachineI386 = 0x014c;
constexpr std::uint16_t kCharacteristicDll = 0x2000;
constexpr std::uint16_t kMagicPe32 = 0x010b;
constexpr std::uint32_t kResourceTypeVersion = 16;
constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

class Bytes {
  public:
    explicit Bytes(const std::string& data) : data_(data.begin(), data.end()) {}
    // Subtracts instead of testing at + size, which could wrap around for a huge offset; the first
    // test keeps the subtraction from going below zero. In 100 bytes, Has(98, 4) is false because
    // only 2 are left.
    bool Has(std::uint64_t at, std::uint64_t size) const {
        return at <= data_.size() && size <= data_.size() - at;
    }
    // Copied with memcpy because an offset taken from the file need not be aligned for T.
    template <typename T>
    T Read(std::uint64_t at) const {
        T value{};
        if (Has(at, sizeof value)) std::memcpy(&value, data_.data() + at, sizeof value);
        return value;
    }
    std::string Text(std::uint64_t at) const {
        std::string text;
        for (std::uint64_t i = at; i < data_.size() && data_[i] != '\0'; ++i) text += data_[i];
        return text;
    }

  private:
    std::vector<char> data_;
};

// ReadPeImage fills these by position, so their order must match its braces; in the file's section
// header the size comes before the address.
struct Section {
    std::uint32_t address, size, file_offset, file_size;
};

// The file offset of a relative virtual address; 0 when no section holds it.
std::uint64_t FileOffset(const std::vector<Section>& sections, std::uint32_t rva) {
    for (const Section& s : sections) {
        const std::uint32_t span = s.size > s.file_size ? s.size : s.file_size;
        // An address beyond file_size has no bytes in the file, so it does not match. With address
        // 0x1000, file_offset 0x400 and file_size 0x200, 0x1010 gives 0x410, while 0x1200 is
        // passed over.
        if (rva >= s.address && rva - s.address < span && rva - s.address < s.file_size)
            return std::uint64_t{s.file_offset} + (rva - s.address);
    }
    return 0;
}

std::vector<std::string> ExportNames(const Bytes& bytes, const std::vector<Section>& sections,
                                     std::uint32_t directory_rva) {
    std::vector<std::string> names;
    const std::uint64_t directory = FileOffset(sections, directory_rva);
    if (directory == 0) return names;
    // This counts the names, not the functions, so a function exported by ordinal alone does not
    // appear in the result.
    const auto count = bytes.Read<std::uint32_t>(directory + 24);
    const std::uint64_t table = FileOffset(sections, bytes.Read<std::uint32_t>(directory + 32));
    // The count comes from the file, so the fixed limit bounds the loop when a damaged one claims
    // billions of names.
    for (std::uint32_t i = 0; table != 0 && i < count && i < 65536; ++i) {
        const std::uint64_t name = FileOffset(sections, bytes.Read<std::uint32_t>(table + 4 * i));
        if (name != 0) names.push_back(bytes.Text(name));
    }
    return names;
}

// The first entry of a resource directory with `id` (any id when `id` is 0); its offset field.
std::optional<std::uint32_t> ResourceEntry(const Bytes& bytes, std::uint64_t directory,
                                           std::uint32_t id) {
    // Entries with a string name come first and those with a numeric id follow in the same table,
    // so the loop runs over both counts.
    const std::uint32_t named = bytes.Read<std::uint16_t>(directory + 12);
    const std::uint32_t ids = bytes.Read<std::uint16_t>(directory + 14);
    for (std::uint32_t i = 0; i < named + ids; ++i) {
        const std::uint64_t entry = directory + 16 + 8 * i;
        if (!bytes.Has(entry, 8)) break;
        const auto name = bytes.Read<std::uint32_t>(entry);
        // The high bit marks an entry named by a string, whose other bits are an offset and must
        // not be compared with an id.
        if (id == 0 || ((name & 0x80000000u) == 0 && name == id))
            return bytes.Read<std::uint32_t>(entry + 4);
    }
    return std::nullopt;
}

// The value of a string of the version resource at `data` (`size` bytes): its key in UTF-16 with
// its NUL, then the value, aligned to 32 bits. Read as ASCII; nullopt when the key is not there.
std::optional<std::string> VersionString(const Bytes& bytes, std::uint64_t data, std::uint32_t size,
                                         std::string_view key) {
    // Slides over the resource two bytes at a time instead of walking its nested blocks, so the
    // first match wins at whatever depth it lies.
    for (std::uint64_t at = data; at + 2 * (key.size() + 1) <= data + size; at += 2) {
        bool match = true;
        // Running to key.size() inclusive compares the NUL too; without it a longer key that
        // merely begins with this one would match.
        for (std::size_t i = 0; i <= key.size() && match; ++i) {
            const char wanted = i < key.size() ? key[i] : '\0';
            match = bytes.Read<std::uint16_t>(at + 2 * i) == static_cast<unsigned char>(wanted);
        }
        if (!match) continue;
        std::string value;
        // Rounds up to the next multiple of four. "OriginalFilename" takes 34 bytes with its NUL,
        // so a key at 0x100 ends at 0x122 and its value is read from 0x124.
        for (std::uint64_t c = (at + 2 * (key.size() + 1) + 3) & ~std::uint64_t{3};
             c + 2 <= data + size && bytes.Read<std::uint16_t>(c) != 0 && value.size() < 260;
             c += 2) {
            const auto unit = bytes.Read<std::uint16_t>(c);
            value += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        return value;
    }
    return std::nullopt;
}

// Fills the image in stages: has_version_resource is set once a leaf entry is found, so it can be
// true while the name, the version or both stay empty.
void ReadVersionResource(const Bytes& bytes, const std::vector<Section>& sections,
                         std::uint32_t directory_rva, PeImage& image) {
    const std::uint64_t root = FileOffset(sections, directory_rva);
    if (root == 0) return;
    // Three levels: type, name, language; the offsets of the lower levels count from the root.
    std::optional<std::uint32_t> entry = ResourceEntry(bytes, root, kResourceTypeVersion);
    // A set high bit means that the offset leads to another directory. Id 0 takes whatever name
    // and language come first.
    for (int level = 0; level < 2 && entry && (*entry & 0x80000000u) != 0; ++level)
        entry = ResourceEntry(bytes, root + (*entry & 0x7fffffffu), 0);
    if (!entry || (*entry & 0x80000000u) != 0) return;
    image.has_version_resource = true;
    // The leaf itself is found by its offset from the root, but the address stored in it is
    // relative to the loaded image and has to go through the sections.
    const std::uint64_t data = FileOffset(sections, bytes.Read<std::uint32_t>(root + *entry));
    if (data == 0) return;
    image.original_file_name = VersionString(
        bytes, data, bytes.Read<std::uint32_t>(root + *entry + 4), "OriginalFilename");
    // VS_VERSIONINFO: three 16-bit words, the key "VS_VERSION_INFO" in UTF-16 with its NUL, then
    // the fixed file information, aligned to 32 bits.
    const std::uint64_t fixed = (data + 6 + 32 + 3) & ~std::uint64_t{3};
    if (bytes.Read<std::uint32_t>(fixed) != kFixedFileInfoSignature) return;
    // Each 32-bit half packs two parts, the more significant in its upper 16 bits: 0x00010002 and
    // 0x00030004 give 1.2.3.4.
    const auto high = bytes.Read<std::uint32_t>(fixed + 8),
               low = bytes.Read<std::uint32_t>(fixed + 12);
    image.file_version = std::array<std::uint16_t, 4>{
        static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high & 0xffff),
        static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low & 0xffff)};
}

}  // namespace

std::optional<PeImage> ReadPeImage(const std::string& path, std::string& error) {
    std::ifstream file(standins::FilePath(path), std::ios::binary);
    if (!file) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream content;
    content << file.rdbuf();
    const Bytes bytes(content.str());
    if (bytes.Read<std::uint16_t>(0) != 0x5a4d) {  // "MZ"
        error = path + ": not a Windows executable file (no MZ header)";
        return std::nullopt;
    }
    // The DOS header keeps the offset of the PE signature here, since the stub before it varies in
    // length.
    const std::uint64_t pe = bytes.Read<std::uint32_t>(0x3c);
    if (bytes.Read<std::uint32_t>(pe) != 0x00004550) {  // "PE\0\0"
        error = path + ": not a PE file (no PE signature)";
        return std::nullopt;
    }
    PeImage image;
    const std::uint64_t coff = pe + 4;
    image.i386 = bytes.Read<std::uint16_t>(coff) == kMachineI386;
    const std::uint32_t section_count = bytes.Read<std::uint16_t>(coff + 2);
    const std::uint32_t optional_size = bytes.Read<std::uint16_t>(coff + 16);
    image.dll = (bytes.Read<std::uint16_t>(coff + 18) & kCharacteristicDll) != 0;
    const std::uint64_t optional = coff + 20;
    image.pe32 = bytes.Read<std::uint16_t>(optional) == kMagicPe32;
    // The directory offsets used below hold only for the 32-bit optional header, so another format
    // returns with its machine and DLL flag but no exports or version.
    if (!image.pe32) return image;
    std::vector<Section> sections;
    for (std::uint32_t i = 0; i < section_count; ++i) {
        // The section table starts right after the optional header, whose length the file states,
        // and each entry takes 40 bytes.
        const std::uint64_t at = optional + optional_size + 40 * i;
        sections.push_back({bytes.Read<std::uint32_t>(at + 12), bytes.Read<std::uint32_t>(at + 8),
                            bytes.Read<std::uint32_t>(at + 20),
                            bytes.Read<std::uint32_t>(at + 16)});
    }
    const std::uint32_t directories = bytes.Read<std::uint32_t>(optional + 92);
    if (directories > 0)
        image.exports = ExportNames(bytes, sections, bytes.Read<std::uint32_t>(optional + 96));
    // Directories are 8 bytes each and resources are the third, hence the count above 2 and the
    // extra 16 bytes.
    if (directories > 2)
        ReadVersionResource(bytes, sections, bytes.Read<std::uint32_t>(optional + 96 + 16), image);
    return image;
}

std::string VersionText(const std::array<std::uint16_t, 4>& version) {
    return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." +
           std::to_string(version[2]) + "." + std::to_string(version[3]);
}

}  // namespace bz::check
