/*
 * Holds a loopback TCP socket that is bound but never put to listening, so a connection to port()
 * is refused; keeping the socket open keeps the port from being handed to anything else.
 */
#include "refusing_port.h"

#include <stdexcept>

#if defined(_WIN32)
#include <winsock2.h>
using SocketLength = int;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
using SocketLength = socklen_t;
#endif

RefusingPort::RefusingPort()
{
#if defined(_WIN32)
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    const auto s = ::socket(AF_INET, SOCK_STREAM, 0);
    m_socket = static_cast<intptr_t>(s);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 lets the system pick a free port, which getsockname then reads back into
    // address.
    SocketLength size = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    m_port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
#if defined(_WIN32)
    closesocket(static_cast<SOCKET>(m_socket));
    WSACleanup();
#else
    close(static_cast<int>(m_socket));
#endif
}
