/*
 * Reads the processor brand string from the extended CPUID leaves and keeps the copy made during
 * static initialisation, which processorBrand() returns without touching the processor again.
 */
#include "host/ProcessorBrand.hpp"

#include <cpuid.h>

#include <array>
#include <cstring>

namespace metrovane {
namespace {

// Read before main so that no record waits for it.
const std::string kBrandAtStart = readProcessorBrand();

}  // namespace

std::string readProcessorBrand() {
    constexpr unsigned kFirstLeaf = 0x80000002U;
    constexpr unsigned kLastLeaf = 0x80000004U;
    unsigned highest = 0;
    unsigned unused[3] = {};
    // Leaf 0x80000000 reports the highest extended leaf; the brand needs every leaf through
    // 0x80000004.
    if (__get_cpuid(0x80000000U, &highest, &unused[0], &unused[1], &unused[2]) == 0 ||
        highest < kLastLeaf) {
        return "unknown";
    }
    std::array<unsigned, 12> words{};
    for (unsigned leaf = kFirstLeaf; leaf <= kLastLeaf; ++leaf) {
        // Each leaf fills four words, eax through edx, so three leaves give 48 bytes.
        unsigned* out = &words[(leaf - kFirstLeaf) * 4];
        __cpuid(leaf, out[0], out[1], out[2], out[3]);
    }
    char bytes[48];
    std::memcpy(bytes, words.data(), sizeof bytes);
    // strnlen stops at the first zero byte, or at 48 when there is none.
    std::string brand(bytes, strnlen(bytes, sizeof bytes));
    const std::size_t first = brand.find_first_not_of(' ');
    // A brand of only spaces gives the empty text, not "unknown".
    if (first == std::string::npos) return {};
    return brand.substr(first, brand.find_last_not_of(' ') - first + 1);
}

const std::string& processorBrand() { return kBrandAtStart; }

}  // namespace metrovane
