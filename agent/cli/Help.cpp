/*
 * Prints the agent's fixed usage page to standard output: its name, synopsis, option list and
 * sample invocations.
 */
#include "cli/Help.hpp"

#include <cstdio>

namespace PramoService::DisplayHelp {

void Help::display() {
    // A single constant string built from adjacent literals, so the whole page goes out in one
    // fputs with no formatting step. Tabs indent the option descriptions and the lines under each
    // heading.
    static constexpr const char text[] =
        "\n"
        "NAME\n"
        "\tPramoService - Tarsel Studio Performance Tools Service\n"
        "\n"
        "SYNOPSIS\n"
        "\tPramoService [-P pid] [-C] [-S] [-O] [-V] [-h]\n"
        "\n"
        "DESCRIPTION\n"
        "\tPramoService (Tarsel Studio Performance Tools Service) is a command line agent "
        "written for and run natively on lirra devices. The service is used by Tarsel Studio "
        "Performance Extension and communicates with LirraScript applications.\n"
        "\t\n"
        "The options are as follows:\n"
        "\n"
        "\t-P app_pid, --pid app_pid\n"
        "\t\t\tThe process identifier of the target lirra script application\n"
        "\t-C , --cpu\n"
        "\t\t\tPerform CPU profiling\n"
        "\t-M , --memory\n"
        "\t\t\tPerform Memory profiling\n"
        "\t-S , --start-profiling\n"
        "\t\t\tStart profiling\n"
        "\t-O , --stop-profiling\n"
        "\t\t\tStop profiling\n"
        "\t-J , --get-js-heap-summary\n"
        "\t\t\tGet JavaScript heap memory summary\n"
        "\t-V , --verbose\n"
        "\t\t\tDump additional information while running\n"
        "\t-D , --use-dynamic-port\n"
        "\t\t\tGet a free port dynamically for the app profiler. Otherwise uses default 9091 "
        "port\n"
        "\t-v , --version\n"
        "\t\t\tDisplay version information\n"
        "\t-h , --help\n"
        "\t\t\tShow this help message and exit\n"
        "\n"
        "SAMPLE USAGE\n"
        "\tRun PramoService and start CPU profiling of LirraScript application with process "
        "identifier 1234\n"
        "\tPramoService --pid 1234 --cpu --start-profiling\n"
        "\tPramoService -P 1234 -CS\n"
        "\n"
        "\tRun PramoService in verbose mode and stop CPU profiling of LirraScript application "
        "with process identifier 1234\n"
        "\tPramoService --pid 1234 --cpu --stop-profiling --verbose\n"
        "\tPramoService -P 1234 -COV\n"
        "\n"
        "\tShow help for PramoService\n"
        "\tPramoService --help\n"
        "\tPramoService -h\n"
        "\n";
    // fputs writes up to the terminating zero and adds no newline; the text already ends with one.
    // The stream is not flushed here, so the page reaches the terminal through stdout's normal
    // buffering, at the latest when the process exits normally.
    std::fputs(text, stdout);
}

}  // namespace PramoService::DisplayHelp
