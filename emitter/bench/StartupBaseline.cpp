// Starts and exits; linked against the emitter's libraries so that loading them is counted.
#include <curl/curl.h>
#include <openssl/crypto.h>
#include <unistd.h>

int main() {
    // Referencing both keeps the libraries loaded at start, as in the emitter. The line is
    // written the way the emitter writes its log, so both are timed to their first line.
    const bool linked = curl_version() != nullptr && OpenSSL_version_num() != 0;
    const char line[] = "ready\n";
    return linked && ::write(STDOUT_FILENO, line, sizeof line - 1) > 0 ? 0 : 1;
}
