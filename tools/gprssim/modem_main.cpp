// The simulated GPRS modem as a program: makes a pseudo-terminal for the program's serial port
// and passes its bytes to the supervision server at the address given (127.0.0.1 only), and the
// server's replies back; a server that goes away is called again until it answers.
//   qel_gprs_modem --server 127.0.0.1:7000
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {
// A connection to the server on this machine, -1 when it does not answer.
int Connect(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}
} // namespace

int main(int argc, char* argv[]) {
    std::string server = "127.0.0.1:7000";
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--server")
            server = argv[i + 1];
    const auto colon = server.rfind(':');
    if (colon == std::string::npos || server.substr(0, colon) != "127.0.0.1") {
        std::fprintf(stderr, "qel_gprs_modem: the server must be 127.0.0.1:<port>\n");
        return 2;
    }
    const int port = std::atoi(server.c_str() + colon + 1);
    int s = Connect(port);
    if (s < 0) {
        std::perror("qel_gprs_modem: connect");
        return 1;
    }
    const int m = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m < 0 || ::grantpt(m) != 0 || ::unlockpt(m) != 0) {
        std::perror("qel_gprs_modem: pty");
        return 1;
    }
    termios tio{};
    ::tcgetattr(m, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B57600);
    ::cfsetospeed(&tio, B57600);
    ::tcsetattr(m, TCSANOW, &tio);
    std::printf("%s\n", ::ptsname(m));
    std::fflush(stdout);
    // As a modem keeps its data call: when the server goes away the terminal stays, bytes from the
    // program are dropped, and the connection is made again as soon as the server answers.
    uint8_t buf[2048];
    for (;;) {
        pollfd fds[2] = {{m, POLLIN, 0}, {s, POLLIN, 0}};
        if (::poll(fds, s >= 0 ? 2 : 1, 200) < 0)
            return 1;
        if (s < 0 && (s = Connect(port)) >= 0) {
            std::printf("server again\n");
            std::fflush(stdout);
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = ::read(m, buf, sizeof buf);
            if (n <= 0)
                ::usleep(20000); // nobody holds the terminal yet
            else if (s >= 0 && ::write(s, buf, static_cast<std::size_t>(n)) < 0) {
                ::close(s);
                s = -1;
            }
        }
        if (s >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
            const ssize_t n = ::read(s, buf, sizeof buf);
            if (n <= 0) {
                ::close(s);
                s = -1;
                std::printf("server gone\n");
                std::fflush(stdout);
            } else if (::write(m, buf, static_cast<std::size_t>(n)) < 0) {
                return 1;
            }
        }
    }
}
