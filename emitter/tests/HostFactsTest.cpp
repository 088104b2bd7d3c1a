/*
 * Tests the host fact readers against a fake HostAccess that the fixture installs in SetUp and
 * replaces with the real one in TearDown. Each test controls the files, the environment variables
 * and which executables exist by filling three maps. The cases cover os-release parsing,
 * machine-id hashing and customer type. The processor brand test runs against the real host.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "host/HostAccess.hpp"
#include "host/HostFacts.hpp"
#include "host/ProcessorBrand.hpp"

namespace metrovane {
namespace {

// Gives the host facts their own files, variables and search path, and restores the real
// host afterwards.
class FakeHost : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lambdas capture this, so a test may change the maps between calls and each call sees
        // their current content. environmentPresent tells a variable set to empty text apart from
        // an unset one, which the customer type test relies on.
        hostAccess() = HostAccess{
            .readEnvironment =
                [this](const std::string& name) {
                    const auto found = environment_.find(name);
                    return found == environment_.end() ? std::string() : found->second;
                },
            .environmentPresent =
                [this](const std::string& name) { return environment_.contains(name); },
            .readFile = [this](const std::string& path) -> std::optional<std::string> {
                const auto found = files_.find(path);
                if (found == files_.end()) return std::nullopt;
                return found->second;
            },
            .findExecutable =
                [this](const std::string& name) { return executables_.contains(name); },
        };
    }
    void TearDown() override { hostAccess() = HostAccess::real(); }

    std::map<std::string, std::string> environment_;
    std::map<std::string, std::string> files_;
    std::set<std::string> executables_;
};

struct OsReleaseCase {
    std::string content;
    std::string version;
    std::string codename;
};

// Only a value in double quotes counts, with no spaces around '='. White space on the line and
// inside the quotes is trimmed, and inner quotes are kept, but text after the closing quote or a
// \r inside rejects the line. An empty first PRETTY_NAME does not stop a later line from supplying
// "second". The codename comes from VERSION, never VERSION_CODENAME. A missing file gives empty
// text for both.
TEST_F(FakeHost, OsReleaseValuesFollowTheQuotedLineRule) {
    const std::vector<OsReleaseCase> cases = {
        {"NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n"
         "VERSION=\"12 (bookworm)\"\nVERSION_CODENAME=bookworm\n",
         "Debian GNU/Linux 12 (bookworm)", "12 (bookworm)"},
        {"PRETTY_NAME=\"  Some OS 1.0  \"\n", "Some OS 1.0", ""},
        {"PRETTY_NAME=Plain\nVERSION=7\n", "", ""},
        {"  PRETTY_NAME=\"a \"quoted\" b\"  \r\n", "a \"quoted\" b", ""},
        {"VERSION_ID=\"12\"\nVERSION_CODENAME=\"x\"\n", "", ""},
        {"PRETTY_NAME=\"\"\nPRETTY_NAME=\"second\"\n", "second", ""},
        {"PRETTY_NAME = \"spaced\"\n", "", ""},
        {"PRETTY_NAME=\"a\" b\nVERSION=\"c\rd\"\n", "", ""},
        {"\t\vPRETTY_NAME=\"\"\"\r\f\nVERSION=\"x\"y\"", "\"", "x\"y"},
    };
    for (const OsReleaseCase& c : cases) {
        files_["/etc/os-release"] = c.content;
        EXPECT_EQ(GetOSVersion(), c.version) << c.content;
        EXPECT_EQ(GetOSCodename(), c.codename) << c.content;
    }
    files_.clear();
    EXPECT_EQ(GetOSVersion(), "");
    EXPECT_EQ(GetOSCodename(), "");
}

TEST_F(FakeHost, OsReleaseValueOfOneMegabyteIsReadWhole) {
    // A value of 2^20 bytes comes back whole, and in VERSION the trimmed result keeps the quote
    // between the two copies.
    const std::string value(1 << 20, 'v');
    files_["/etc/os-release"] =
        "PRETTY_NAME=\"" + value + "\"\nVERSION=\"  " + value + "\"" + value + "  \"\n";
    EXPECT_EQ(GetOSVersion(), value);
    EXPECT_EQ(GetOSCodename(), value + "\"" + value);
}

TEST_F(FakeHost, MachineIdIsHashedWithoutSurroundingWhiteSpace) {
    // Pins hashString to a fixed digest for "abc". Leading and trailing white space, including the
    // trailing line feeds, is stripped before hashing, and a missing file hashes "UNKNOWN_USER".
    EXPECT_EQ(hashString("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    files_["/etc/machine-id"] = "0123456789abcdef0123456789abcdef\n";
    const std::string hashed = GetMachineID();
    EXPECT_EQ(hashed, hashString("0123456789abcdef0123456789abcdef"));
    files_["/etc/machine-id"] = "  0123456789abcdef0123456789abcdef  \n\n";
    EXPECT_EQ(GetMachineID(), hashed);
    files_.clear();
    EXPECT_EQ(GetMachineID(), hashString("UNKNOWN_USER"));
}

TEST_F(FakeHost, CustomerTypeComesFromTheWorkDirThenPellow) {
    // The order of steps matters: nothing set gives "3P", a pellow executable gives "2P", and
    // TOVRA_WORK_DIR being present, even when empty, gives "AUTOMATION" whether or not pellow
    // exists.
    EXPECT_EQ(GetCustomerType(), "3P");
    executables_.insert("pellow");
    EXPECT_EQ(GetCustomerType(), "2P");
    environment_["TOVRA_WORK_DIR"] = "";
    EXPECT_EQ(GetCustomerType(), "AUTOMATION");
    executables_.clear();
    EXPECT_EQ(GetCustomerType(), "AUTOMATION");
}

TEST(ProcessorBrand, IsReadOnceAndTrimmed) {
    const std::string& brand = processorBrand();
    EXPECT_FALSE(brand.empty());
    EXPECT_NE(brand.front(), ' ');
    EXPECT_NE(brand.back(), ' ');
    EXPECT_EQ(brand.find('\0'), std::string::npos);
    // The stored reference must equal a fresh read of the real processor, which must have no
    // padding spaces and no NUL bytes.
    EXPECT_EQ(brand, readProcessorBrand());
}

}  // namespace
}  // namespace metrovane
