#pragma once

namespace tallymark {

// A violated precondition is a programming error: print `message` on standard error and
// abort, so the fault is found where it was made rather than sent on as bad data.
void requirePrecondition(bool holds, const char* message);

}  // namespace tallymark
