// ingest_standin: a local HTTPS ingestion endpoint for the metrics client's tests, the
// demonstration and the benchmark. It speaks HTTP/1.1 over TLS with keep-alive, decodes
// chunked and Content-Length request bodies, and answers every request with one status.
//
//   ingest_standin --cert FILE --key FILE [--port N] [--status "201 Created"] [--log FILE]
//                  [--print-bodies] [--delay-ms N] [--close-mid-request] [--faults N]
//
//   --cert, --key        PEM certificate (chain) and private key the server presents
//   --port N             listen on this port of 127.0.0.1 (default 0: one the system picks)
//   --status TEXT        status code and reason phrase of the answers (default "200 OK")
//   --log FILE           append one JSON line per request: {"connection":n,"request":n,
//                        "method":..,"path":..,"headers":{lower-case name: value},"body":..}
//                        ("connection" numbers TCP connections from 1 in accept order)
//   --print-bodies       write each request body to standard output
//   --delay-ms N         wait N ms before answering
//   --close-mid-request  close the connection after the request headers, without answering
//   --faults N           apply --status, --delay-ms and --close-mid-request to the first N
//                        requests only; later ones are answered "200 OK" at once
//                        (default: all requests)
//
// It listens on 127.0.0.1 and prints its port alone on its first line of standard output. It runs
// until it is killed.
#include <asio.hpp>
#include <asio/ssl.hpp>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using TlsStream = asio::ssl::stream<asio::ip::tcp::socket>;

const std::string kPlainSuccess = "200 OK";

struct Settings {
    std::string certificateFile;
    std::string keyFile;
    std::string status = "200 OK";
    std::string logFile;
    bool printBodies = false;
    long delayMs = 0;
    bool closeMidRequest = false;
    long faults = -1;  // -1: every request
    unsigned short port = 0;
};

long parseCount(const std::string& text, const char* option) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0) {
        throw std::invalid_argument(std::string("bad value for ") + option + ": " + text);
    }
    return value;
}

Settings parseArguments(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw std::invalid_argument("missing value for " + option);
            }
            return argv[++i];
        };
        if (option == "--cert") {
            settings.certificateFile = next();
        } else if (option == "--key") {
            settings.keyFile = next();
        } else if (option == "--port") {
            const long port = parseCount(next(), "--port");
            if (port > 65535) {
                throw std::invalid_argument("bad value for --port: " + std::to_string(port));
            }
            settings.port = static_cast<unsigned short>(port);
        } else if (option == "--status") {
            settings.status = next();
        } else if (option == "--log") {
            settings.logFile = next();
        } else if (option == "--print-bodies") {
            settings.printBodies = true;
        } else if (option == "--delay-ms") {
            settings.delayMs = parseCount(next(), "--delay-ms");
        } else if (option == "--close-mid-request") {
            settings.closeMidRequest = true;
        } else if (option == "--faults") {
            settings.faults = parseCount(next(), "--faults");
        } else {
            throw std::invalid_argument("unknown option " + option);
        }
    }
    if (settings.certificateFile.empty() || settings.keyFile.empty()) {
        throw std::invalid_argument("--cert and --key are required");
    }
    return settings;
}

std::string lowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Reads from a TLS stream through one buffer that may hold bytes read ahead.
class RequestReader {
  public:
    explicit RequestReader(TlsStream& stream) : stream_(stream) {}

    // One line without its CRLF; nullopt when the peer closed cleanly before it.
    std::optional<std::string> line() {
        asio::error_code error;
        const std::size_t length = asio::read_until(stream_, buffer_, "\r\n", error);
        if (error) {
            if (buffer_.size() == 0) {
                return std::nullopt;
            }
            throw asio::system_error(error);
        }
        std::string text(asio::buffers_begin(buffer_.data()),
                         asio::buffers_begin(buffer_.data()) + static_cast<long>(length) - 2);
        buffer_.consume(length);
        return text;
    }

    std::string exactly(std::size_t count) {
        if (buffer_.size() < count) {
            asio::read(stream_, buffer_, asio::transfer_exactly(count - buffer_.size()));
        }
        std::string text(asio::buffers_begin(buffer_.data()),
                         asio::buffers_begin(buffer_.data()) + static_cast<long>(count));
        buffer_.consume(count);
        return text;
    }

    std::string chunkedBody() {
        std::string body;
        for (;;) {
            const std::string sizeLine = line().value_or("");
            std::size_t size = 0;
            const auto [end, error] =
                std::from_chars(sizeLine.data(), sizeLine.data() + sizeLine.size(), size, 16);
            if (error != std::errc{} || (end != sizeLine.data() + sizeLine.size() && *end != ';')) {
                throw std::runtime_error("bad chunk size line: " + sizeLine);
            }
            if (size == 0) {
                while (!line().value_or("").empty()) {
                }  // trailers
                return body;
            }
            body += exactly(size);
            if (!exactly(2).starts_with("\r\n")) {
                throw std::runtime_error("chunk without its CRLF");
            }
        }
    }

  private:
    TlsStream& stream_;
    asio::streambuf buffer_;
};

class Server {
  public:
    explicit Server(Settings settings) : settings_(std::move(settings)) {
        tls_.use_certificate_chain_file(settings_.certificateFile);
        tls_.use_private_key_file(settings_.keyFile, asio::ssl::context::pem);
    }

    void run() {
        asio::ip::tcp::acceptor acceptor(
            io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), settings_.port));
        std::cout << acceptor.local_endpoint().port() << std::endl;
        for (;;) {
            asio::ip::tcp::socket socket(io_);
            acceptor.accept(socket);
            const long connection = ++connections_;
            std::thread([this, connection, s = std::move(socket)]() mutable {
                serve(connection, std::move(s));
            }).detach();
        }
    }

  private:
    void serve(long connection, asio::ip::tcp::socket socket) {
        TlsStream stream(std::move(socket), tls_);
        try {
            stream.handshake(asio::ssl::stream_base::server);
            RequestReader reader(stream);
            while (serveOne(connection, stream, reader)) {
            }
        } catch (const std::exception&) {
            // The client went away or refused the certificate; the connection just ends.
        }
    }

    // Returns false when the connection is to end.
    bool serveOne(long connection, TlsStream& stream, RequestReader& reader) {
        const auto requestLine = reader.line();
        if (!requestLine) {
            return false;
        }
        nlohmann::json record;
        record["connection"] = connection;
        const std::size_t methodEnd = requestLine->find(' ');
        const std::size_t pathEnd = requestLine->find(' ', methodEnd + 1);
        record["method"] = requestLine->substr(0, methodEnd);
        record["path"] = requestLine->substr(methodEnd + 1, pathEnd - methodEnd - 1);
        nlohmann::json headers = nlohmann::json::object();
        for (std::string header = reader.line().value_or(""); !header.empty();
             header = reader.line().value_or("")) {
            const std::size_t colon = header.find(':');
            std::string value = header.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            headers[lowerCase(header.substr(0, colon))] = value;
        }
        record["headers"] = headers;

        const long number = ++requests_;
        const bool faulty = settings_.faults < 0 || number <= settings_.faults;
        if (faulty && settings_.closeMidRequest) {
            stream.lowest_layer().close();
            return false;
        }
        std::string body;
        if (lowerCase(headers.value("transfer-encoding", "")) == "chunked") {
            body = reader.chunkedBody();
        } else if (headers.contains("content-length")) {
            body = reader.exactly(static_cast<std::size_t>(
                parseCount(headers["content-length"].get<std::string>(), "content-length")));
        }
        record["request"] = number;
        record["body"] = body;
        keep(record, body);

        if (faulty && settings_.delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(settings_.delayMs));
        }
        const std::string answerBody = "{}";
        const std::string& status = faulty ? settings_.status : kPlainSuccess;
        const std::string answer = "HTTP/1.1 " + status +
                                   "\r\nContent-Type: application/json\r\nContent-Length: " +
                                   std::to_string(answerBody.size()) + "\r\n\r\n" + answerBody;
        asio::write(stream, asio::buffer(answer));
        return lowerCase(headers.value("connection", "")) != "close";
    }

    void keep(const nlohmann::json& record, const std::string& body) {
        std::lock_guard lock(outputMutex_);
        if (!settings_.logFile.empty()) {
            std::ofstream log(settings_.logFile, std::ios::app | std::ios::binary);
            log << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        }
        if (settings_.printBodies) {
            std::cout << body << std::flush;
        }
    }

    Settings settings_;
    asio::io_context io_;
    asio::ssl::context tls_{asio::ssl::context::tls_server};
    std::atomic<long> connections_{0};
    std::atomic<long> requests_{0};
    std::mutex outputMutex_;
};

}  // namespace

int main(int argc, char** argv) {
    try {
        Server server(parseArguments(argc, argv));
        server.run();
    } catch (const std::exception& error) {
        std::cerr << "ingest_standin: " << error.what() << std::endl;
        return 1;
    }
}
