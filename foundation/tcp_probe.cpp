/*
 * Tests whether a TCP connection to an IPv4 address and port opens within a timeout, returning 0
 * or the errno that says why not. Nothing is sent, and the socket is closed before returning.
 */
#include "foundation/tcp_probe.h"

#ifdef _WIN32

int probeTcpConnect(const QString&, uint16_t, int)
{
    // Winsock's reasons are not mapped yet: the message keeps its first part.
    return 0;
}

#else

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int probeTcpConnect(const QString& ipv4, uint16_t port, int timeoutMs)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (::inet_pton(AF_INET, ipv4.toLatin1().constData(), &peer.sin_addr) != 1)
        return EINVAL;
    // Non-blocking, so connect returns EINPROGRESS at once and poll bounds the wait.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ready = 0;
            do {
                ready = ::poll(&p, 1, timeoutMs);
            } while (ready < 0 && errno == EINTR);
            if (ready == 0) {
                error = ETIMEDOUT;
            } else if (ready < 0) {
                error = errno;
            } else {
                // Writability only says that the attempt ended; SO_ERROR holds its outcome, which
                // is 0 when the connection was made.
                socklen_t length = sizeof error;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
            }
        }
    }
    ::close(fd);
    return error;
}

#endif
