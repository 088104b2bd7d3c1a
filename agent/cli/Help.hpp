#pragma once

namespace PramoService::DisplayHelp {

// The manual page shown for -h.
class Help {
  public:
    static void display();
};

}  // namespace PramoService::DisplayHelp
