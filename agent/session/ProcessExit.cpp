/*
 * Flushes standard output, then ends the process with the given status.
 */
#include "session/ProcessExit.hpp"

#include <cstdio>
#include <cstdlib>

namespace PramoService::SocketCommunication {

void ProcessExit::now(int status) {
    std::fflush(stdout);
    std::exit(status);
}

}  // namespace PramoService::SocketCommunication
