// The permission bridge's MCP stdio framing: the input arrives on the bridge's standard input in
// reads whose sizes the first byte picks, and every message is read until the input ends.

#include "agents/claude/detail/mcp_stdio_transport.h"
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::prepareProcess();
    if (size == 0 || size > 200'000)
        return 0;
    const size_t piece = size_t(data[0]) * 97 + 1;
    ++data;
    --size;

    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0)
        return 0;
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int bufferSize = 1 << 20;
    ::setsockopt(sockets[0], SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize);
    ::setsockopt(sockets[1], SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    {
        MCPStdioTransport transport(sockets[1], sink);
        size_t written = 0;
        while (written < size) {
            const size_t count = std::min(piece, size - written);
            if (::write(sockets[0], data + written, count) != ssize_t(count))
                break;
            written += count;
            transport.waitForInputEnd(std::chrono::milliseconds(0));
        }
        ::shutdown(sockets[0], SHUT_WR);
        while (const auto message = transport.readMessage())
            transport.send(*message);
    }
    ::close(sockets[0]);
    ::close(sockets[1]);
    ::close(sink);
    return 0;
}
