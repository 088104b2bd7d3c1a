/*
 * Checks host-level helpers and properties of the built agent executable. File existence is tested
 * against a temporary folder, and port occupancy against a real loopback listener. Two checks read
 * the executable named by PRAMOSERVICE_EXE as raw bytes and parse its ELF headers at fixed offsets
 * with a small reader. One finds a named section through the section-name string table. The other
 * walks the program headers, and only for an ARM build.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "AgentHarness.hpp"
#include "utils/FileDescriptor.hpp"
#include "utils/Helper.hpp"

using PramoService::Utils::FileDescriptor;
using PramoService::Utils::Helper;
using namespace PramoServiceTests;

namespace {

// An empty file and a directory must both count as existing, so existence cannot depend on size or
// file type.
TEST(Helper, FileQueries) {
    const testkit::TemporaryFolder folder("pramo-test");
    const std::string empty = folder / "empty";
    writeFile(empty, "");
    EXPECT_TRUE(Helper::fileExists(folder.path()));
    EXPECT_TRUE(Helper::fileExists(empty));
    EXPECT_FALSE(Helper::fileExists(folder / "missing"));
}

TEST(Helper, ListeningPortCountsAsOccupied) {
    // The address is left at port 0, so the kernel picks a free port and the test never collides
    // with a fixed one; getsockname then reports the chosen port.
    const FileDescriptor listener(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The socket is listening, not just bound, when occupancy is asked.
    ASSERT_EQ(::listen(listener.get(), 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
    // sin_port is in network byte order; ntohs turns it into the host-order number the helper
    // takes.
    EXPECT_TRUE(Helper::isPortOccupied(ntohs(address.sin_port)));
}

// The 16-byte marker sits in a section named ".version"; read it from the ELF file itself
// (32-bit for the ARM build, 64-bit natively).
std::string versionSection(const std::string& elf) {
    // Reads into a zeroed value, and std::min clips a field wider than size_t, so an 8-byte read
    // on a 4-byte size_t keeps only 4 bytes.
    auto read = [&](std::size_t offset, std::size_t size) {
        std::size_t value = 0;  // little-endian on both targets: the low bytes come first
        std::memcpy(&value, elf.data() + offset, std::min(size, sizeof value));
        return value;
    };
    // Byte 4 of the ELF identification is the class: 2 means 64-bit, anything else is read as
    // 32-bit.
    const bool is64 = elf[4] == 2;
    // Header fields sit at different offsets and widths in the two classes, so every read here
    // chooses both by is64.
    const std::size_t sectionTable = is64 ? read(0x28, 8) : read(0x20, 4);
    const std::size_t entrySize = read(is64 ? 0x3A : 0x2E, 2);
    const std::size_t entries = read(is64 ? 0x3C : 0x30, 2);
    const std::size_t namesIndex = read(is64 ? 0x3E : 0x32, 2);
    auto sectionOffset = [&](std::size_t i) {
        // In both classes the section name index is the first 4-byte word of a section header;
        // file offset and size follow at class-specific positions.
        return read(sectionTable + i * entrySize + (is64 ? 0x18 : 0x10), is64 ? 8 : 4);
    };
    auto sectionSize = [&](std::size_t i) {
        return read(sectionTable + i * entrySize + (is64 ? 0x20 : 0x14), is64 ? 8 : 4);
    };
    // Each header's name field is an offset into this string table, and c_str makes the name end
    // at its NUL.
    const std::size_t names = sectionOffset(namesIndex);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t nameOffset = read(sectionTable + i * entrySize, 4);
        if (std::string(elf.c_str() + names + nameOffset) == ".version") {
            return elf.substr(sectionOffset(i), sectionSize(i));
        }
    }
    // This text can never equal the expected 16 bytes, so a missing section fails the comparison
    // with a readable value.
    return "<no .version section>";
}

TEST(Version, MarkerIsInItsOwnSection) {
    const std::string elf = readFile(PRAMOSERVICE_EXE);
    // Stopping here keeps versionSection from running on a file that is not ELF.
    ASSERT_EQ(elf.substr(0, 4),
              "\x7f"
              "ELF");
    // The explicit length makes the trailing NUL one of the 16 compared bytes; a plain literal
    // would end before it.
    EXPECT_EQ(versionSection(elf), std::string("version=2.1.0.0\0", 16));
}

// A device build depends on nothing on the device: no program interpreter and no dynamic
// section (so no shared library). Native builds are ordinary dynamic executables.
TEST(Executable, DeviceBuildIsFullyStatic) {
    const std::string elf = readFile(PRAMOSERVICE_EXE);
    // Keeps the fixed header reads below, up to offset 0x2E, inside the file.
    ASSERT_GT(elf.size(), 0x34U);
    constexpr unsigned armMachine = 40;
    // Byte 0x12 is the low byte of the ELF machine field; any machine other than ARM skips the
    // test.
    if (static_cast<unsigned char>(elf[0x12]) != armMachine) {
        GTEST_SKIP() << "native build";
    }
    auto read = [&](std::size_t offset, std::size_t size) {
        std::size_t value = 0;  // little-endian: the low bytes come first
        std::memcpy(&value, elf.data() + offset, std::min(size, sizeof value));
        return value;
    };
    // These are the 32-bit header offsets of the program header table, entry size and count, valid
    // because only the ARM build gets here.
    const std::size_t table = read(0x1C, 4);
    const std::size_t entrySize = read(0x2A, 2);
    const std::size_t entries = read(0x2C, 2);
    // With no entries the loop would pass without checking anything.
    ASSERT_GT(entries, 0U);
    for (std::size_t i = 0; i < entries; ++i) {
        // The segment type is the first 4-byte word of each program header.
        const std::size_t type = read(table + i * entrySize, 4);
        constexpr std::size_t dynamicSegment = 2;
        constexpr std::size_t interpreterSegment = 3;
        EXPECT_NE(type, dynamicSegment) << "program header " << i;
        EXPECT_NE(type, interpreterSegment) << "program header " << i;
    }
}

}  // namespace
