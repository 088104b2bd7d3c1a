#pragma once

namespace PramoService::Version {

// Marker that tools find in the executable's ".version" section without running it.
extern const char version[16];

class Version {
  public:
    static void display();
};

}  // namespace PramoService::Version
