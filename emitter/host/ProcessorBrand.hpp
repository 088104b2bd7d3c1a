#pragma once

#include <string>

namespace metrovane {

// The processor's brand string from CPUID leaves 0x80000002..0x80000004, cut at the first zero
// byte and stripped of spaces; "unknown" when the processor does not report it.
std::string readProcessorBrand();

// The brand string, read once at process start.
const std::string& processorBrand();

}  // namespace metrovane
