/*
 * Prints the message to standard error and aborts the process when a required condition is false.
 */
#include "tallymark/Precondition.hpp"

#include <cstdio>
#include <cstdlib>

namespace tallymark {

void requirePrecondition(bool holds, const char* message) {
    if (holds) {
        return;
    }
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace tallymark
