// Free loopback ports for the tests that start a server of their own: the
// kernel picks a port that nothing uses, and the socket is closed again for
// the server to take it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loopbackport
{

/// Binds an IPv4 socket to a port of 127.0.0.1 that the kernel picks, and
/// answers that port.
inline int BindToLoopback(int iSocket)
{
    sockaddr_in oAddress = {};
    oAddress.sin_family = AF_INET;
    oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(iSocket, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress);
    socklen_t cbAddress = sizeof oAddress;
    ::getsockname(iSocket, reinterpret_cast<sockaddr*>(&oAddress), &cbAddress);
    return ntohs(oAddress.sin_port);
}

/// A port of 127.0.0.1 that was free a moment ago, for `iSocketType`
/// (SOCK_STREAM or SOCK_DGRAM).
inline int FreePort(int iSocketType = SOCK_STREAM)
{
    const int iSocket = ::socket(AF_INET, iSocketType, 0);
    const int iPort = BindToLoopback(iSocket);
    ::close(iSocket);
    return iPort;
}

}  // namespace loopbackport
