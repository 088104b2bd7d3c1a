// Starts, writes one line and waits for the end of its input; linked against the emitter's
// libraries so that loading them is counted. It stays alive until its input ends so that its
// peak memory can be read from /proc like the emitter's.
#include <curl/curl.h>
#include <openssl/crypto.h>
#include <unistd.h>

int main() {
    // Referencing both keeps the libraries loaded at start, as in the emitter. The line is
    // written the way the emitter writes its log, so both are timed to their first line.
    const bool linked = curl_version() != nullptr && OpenSSL_version_num() != 0;
    const char line[] = "ready\n";
    if (!linked || ::write(STDOUT_FILENO, line, sizeof line - 1) <= 0) return 1;
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
