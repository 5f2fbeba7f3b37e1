// The simulated supervision server as a program: listens on 127.0.0.1 and answers the packets of
// every connection (the simulated modem's) until it is ended.
//   qel_gprs_server --port 7000 --device EQ-01 --user user1 [--fault silent|short|garbage|e05|sok|busy]
// Prints "listening on 127.0.0.1:<port>", then a line for each start, reading, repeated reading
// and end it keeps (Server::TakeEvents).
#include "gprssimserver.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    gprssim::Server server;
    int port = 7000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--port")
            port = std::atoi(value.c_str());
        else if (key == "--device")
            server.AddDevice(value);
        else if (key == "--user")
            server.AddUser(value);
        else if (key == "--fault") {
            using F = gprssim::Server::Fault;
            server.SetFault(value == "silent"    ? F::Silent
                            : value == "short"   ? F::ShortReply
                            : value == "garbage" ? F::Garbage
                            : value == "e05"     ? F::EndlessE05
                            : value == "sok"     ? F::LowerOk
                            : value == "busy"    ? F::Busy
                                                 : F::None);
        }
    }
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // this machine only
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 1) != 0) {
        std::perror("qel_gprs_server");
        return 1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len); // --port 0 takes a free port
    std::printf("listening on 127.0.0.1:%d\n", ntohs(addr.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int c = ::accept(s, nullptr, nullptr);
        if (c < 0)
            continue;
        uint8_t buf[2048];
        ssize_t n;
        while ((n = ::read(c, buf, sizeof buf)) > 0) {
            const auto replies = server.Feed(buf, static_cast<std::size_t>(n));
            for (const std::string& event : server.TakeEvents())
                std::printf("%s\n", event.c_str());
            std::fflush(stdout);
            for (const auto& reply : replies)
                if (::write(c, reply.data(), reply.size()) < 0)
                    break;
        }
        ::close(c);
        std::printf("packets so far: %d\n", server.PacketCount());
        std::fflush(stdout);
    }
}
