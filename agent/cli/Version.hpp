#pragma once

namespace PramoService::Version {

// Marker ("version=" and the version, with its terminating zero) that tools find in the
// executable's ".version" section without running it.
extern const char version[];

class Version {
  public:
    static void display();
};

}  // namespace PramoService::Version
