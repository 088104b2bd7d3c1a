#include "session/ProcessExit.hpp"

#include <cstdlib>
#include <iostream>

namespace PramoService::SocketCommunication {

void ProcessExit::now(int status) {
    std::cout.flush();
    std::exit(status);
}

}  // namespace PramoService::SocketCommunication
