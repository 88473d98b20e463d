// net/stack.cpp: connection blocks on non-blocking TCP sockets: open, waits, reads, writes and closes.
#include "net/stack.h"

#include "base/clock.h"
#include "platform/signals.h"
#include "platform/wait.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::net {

NetworkSettings settings;
std::uint16_t socket_delay = 30;

namespace {

bool no_route(int error) {
    return error == ENETUNREACH || error == EHOSTUNREACH;
}

// Releases the socket of a connection whose peer has closed and whose bytes are all taken in: nothing
// unread is left in the kernel, so the close is an orderly one.
void release(Connection& block) {
    if (block.descriptor >= 0)
        ::close(block.descriptor);
    block.descriptor = -1;
    block.state = LinkState::IDLE;
}

// Most reads one drain makes, so that a peer sending faster than it is drained cannot hold the caller
// past its deadline: the caller looks at the clock between drains.
constexpr int DRAIN_READS = 64;

// Reads and drops what arrives on a closing connection. Returns true once the peer's close (or a reset)
// has come; the socket is then released and the received bytes dropped.
bool drain_closing(Connection& block) {
    static std::uint8_t scratch[RECEIVE_BUFFER_SIZE];
    for (int reads = 0;;) {
        const ssize_t n = ::recv(block.descriptor, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n > 0) {
            if (++reads == DRAIN_READS)
                return false;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        release(block);
        block.received.clear();
        return true;
    }
}

// After a receive time-out: the stack sends its close and from now on drops what arrives.
void start_closing(Connection& block) {
    ::shutdown(block.descriptor, SHUT_WR);
    block.state = LinkState::CLOSING;
    block.received.clear();
    block.closing_deadline = deadline_after(socket_delay);
}

// A connection without traffic for "INACTIVE" seconds is reset; bytes already taken in stay readable.
void check_idle(Connection& block) {
    if (settings.inactive_timeout == 0 || block.state != LinkState::ESTABLISHED || block.peer_closed)
        return;
    if (base::monotonic_ms() - block.last_activity >= std::int64_t{settings.inactive_timeout} * 1000)
        stack_abort(block);
}

bool idle_limit_passed(const Connection& block) {
    return settings.inactive_timeout != 0 && block.state == LinkState::ESTABLISHED && !block.peer_closed &&
           base::monotonic_ms() - block.last_activity >= std::int64_t{settings.inactive_timeout} * 1000;
}

int wait_for_socket(int descriptor, short events, std::int64_t deadline) {
    pollfd entry{descriptor, events, 0};
    return wait_for_events(&entry, 1, deadline, WaitKind::NORMAL);
}

// True when the peer's close would change what the block has ready: line mode with no whole line buffered.
bool close_would_count(const Connection& block) {
    return block.line_mode && !block.received.line_ready(RECEIVE_LIMIT, false);
}

void set_option(int descriptor, int level, int name, int value) {
    ::setsockopt(descriptor, level, name, &value, sizeof value);
}

} // namespace

std::int64_t deadline_after(std::uint32_t seconds) {
    return seconds == 0 ? -1 : base::monotonic_ms() + std::int64_t{seconds} * 1000;
}

int wait_for_events(pollfd* fds, int count, std::int64_t deadline, WaitKind kind) {
    std::fflush(stdout);
    for (;;) {
        const int ready = platform::wait_once(fds, count, deadline, platform::BreakCheck::LOOK);
        if (ready >= 0)
            return ready;
        if (ready == platform::WAIT_FAILED)
            return 0;
        if (platform::break_signal() != 0) {
            if (kind == WaitKind::LOOKUP)
                return -1;
            platform::end_by_signal();
        }
    }
}

OpenOutcome stack_open(Connection& block, std::uint32_t address, std::uint16_t port, std::uint16_t seconds) {
    if (block.descriptor >= 0)
        stack_abort(block);
    block = Connection{};
    block.peer_address = address;
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return OpenOutcome::FAILED;
    // Every "send" is pushed to the peer at once.
    set_option(descriptor, IPPROTO_TCP, TCP_NODELAY, 1);
    if (settings.mss_set && settings.mss > 40)
        set_option(descriptor, IPPROTO_TCP, TCP_MAXSEG, settings.mss - 40);
    if (settings.data_timeout_set)
        set_option(descriptor, IPPROTO_TCP, TCP_USER_TIMEOUT, settings.data_timeout * 1000);

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(address);
    int result = ::connect(descriptor, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    int error = result == 0 ? 0 : errno;
    if (error == EINPROGRESS || error == EINTR) {
        if (wait_for_socket(descriptor, POLLOUT, deadline_after(seconds)) == 0) {
            block.descriptor = descriptor;
            stack_abort(block);
            return OpenOutcome::FAILED;
        }
        socklen_t length = sizeof error;
        if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
    }
    if (error != 0) {
        ::close(descriptor);
        if (no_route(error)) {
            block.state = LinkState::UNREACHABLE;
            return OpenOutcome::UNREACHABLE;
        }
        return OpenOutcome::FAILED;
    }
    block.descriptor = descriptor;
    block.state = LinkState::ESTABLISHED;
    block.last_activity = base::monotonic_ms();
    return OpenOutcome::ESTABLISHED;
}

bool stack_fill(Connection& block) {
    if (block.state != LinkState::ESTABLISHED || block.peer_closed)
        return false;
    bool any = false;
    while (block.received.free_space() > 0) {
        const int room = block.received.free_space();
        std::uint8_t* at = block.received.fill_position();
        const ssize_t n = ::recv(block.descriptor, at, static_cast<std::size_t>(room), MSG_DONTWAIT);
        if (n > 0) {
            block.received.commit(static_cast<int>(n));
            block.last_activity = base::monotonic_ms();
            any = true;
            // A short read means the kernel had no more bytes, but the peer's close may wait behind them. It
            // only matters while a line-mode buffer holds no whole line: then the close makes the rest a
            // line, so one more read looks for it. Otherwise the next fill will find it.
            if (n < room && !close_would_count(block))
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        block.peer_closed = true; // the end of the stream, or a reset
        break;
    }
    return any;
}

int stack_tick(Connection& block) {
    switch (block.state) {
    case LinkState::IDLE: return block.received.count > 0 ? 1 : 0;
    case LinkState::UNREACHABLE: return 1;
    case LinkState::CLOSING:
        if (drain_closing(block))
            return 0;
        if (block.closing_deadline >= 0 && base::monotonic_ms() >= block.closing_deadline) {
            stack_abort(block);
            block.received.clear();
            return 0;
        }
        return 1;
    case LinkState::ESTABLISHED:
        stack_fill(block);
        check_idle(block);
        if (block.state == LinkState::ESTABLISHED && block.peer_closed && block.received.count == 0)
            release(block);
        if (block.state == LinkState::IDLE)
            return block.received.count > 0 ? 1 : 0;
        return 1;
    }
    return 1;
}

int stack_service(Connection& block) {
    switch (block.state) {
    case LinkState::ESTABLISHED: return idle_limit_passed(block) ? stack_tick(block) : 1;
    default: return stack_tick(block);
    }
}

int stack_data_ready(const Connection& block) {
    if (!block.line_mode)
        return block.received.count;
    const bool closed = block.state != LinkState::ESTABLISHED || block.peer_closed;
    return block.received.line_ready(RECEIVE_LIMIT, closed) ? block.received.count : 0;
}

int stack_wait_input(Connection& block, int limit, std::uint16_t seconds) {
    const std::int64_t deadline = deadline_after(seconds);
    for (;;) {
        stack_fill(block);
        const bool closed = block.state != LinkState::ESTABLISHED || block.peer_closed;
        const bool ready = block.line_mode ? block.received.line_ready(limit, closed) : block.received.count > 0;
        if (ready)
            return 0;
        if (closed) {
            if (block.state == LinkState::ESTABLISHED)
                release(block);
            return 1;
        }
        if (wait_for_socket(block.descriptor, POLLIN, deadline) == 0) {
            start_closing(block);
            return -1;
        }
    }
}

int stack_write(Connection& block, std::string_view text) {
    if (block.state != LinkState::ESTABLISHED)
        return 0;
    const std::int64_t deadline = deadline_after(socket_delay);
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(block.descriptor, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (wait_for_socket(block.descriptor, POLLOUT, deadline) == 0) {
                // The peer took nothing for the whole limit. Part of the text may be out already, so a later
                // send would leave a gap in the stream: the connection is given up (reset) instead, and every
                // later send returns at once. Bytes already taken in stay readable.
                stack_abort(block);
                return 0;
            }
            continue;
        }
        block.peer_closed = true; // reset or broken: nothing more will come either
        return 0;
    }
    block.last_activity = base::monotonic_ms();
    return static_cast<int>(text.size());
}

int stack_close_and_wait(Connection& block, std::uint16_t seconds) {
    block.received.clear();
    if (block.descriptor < 0) {
        block.state = LinkState::IDLE;
        return 1;
    }
    if (block.state == LinkState::ESTABLISHED) {
        ::shutdown(block.descriptor, SHUT_WR);
        if (block.peer_closed) {
            release(block);
            return 1;
        }
        block.state = LinkState::CLOSING;
    }
    const std::int64_t deadline = deadline_after(seconds);
    for (;;) {
        if (drain_closing(block))
            return 1;
        // A peer that keeps sending keeps the socket readable, so the clock is looked at here as well.
        const bool expired = deadline >= 0 && base::monotonic_ms() >= deadline;
        if (expired || wait_for_socket(block.descriptor, POLLIN, deadline) == 0) {
            stack_abort(block);
            return -1;
        }
    }
}

void stack_abort(Connection& block) {
    if (block.descriptor >= 0) {
        const linger reset_at_close{1, 0};
        ::setsockopt(block.descriptor, SOL_SOCKET, SO_LINGER, &reset_at_close, sizeof reset_at_close);
        ::close(block.descriptor);
    }
    block.descriptor = -1;
    block.state = LinkState::IDLE;
}

void stack_address_text(std::uint32_t address, char* target) {
    std::snprintf(target, 16, "%u.%u.%u.%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255, address & 255);
}

} // namespace corvane::net
