/*
 * Calls what launcherAuthentication returns, then runs emitMetricLoop with a StopSignal.
 */
#include "EmitMetricLoop.hpp"
#include "LauncherAuthentication.hpp"

int main() {
    metrovane::launcherAuthentication()();
    const metrovane::StopSignal stop;
    metrovane::emitMetricLoop(stop);
    return 0;
}
