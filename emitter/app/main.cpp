/*
 * Authenticates the launcher first, then runs the metric loop until its stop signal is raised.
 */
#include "app/EmitMetricLoop.hpp"
#include "app/LauncherAuthentication.hpp"

int main() {
    metrovane::launcherAuthentication()();
    const metrovane::StopSignal stop;
    metrovane::emitMetricLoop(stop);
    return 0;
}
