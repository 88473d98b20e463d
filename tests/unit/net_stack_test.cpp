// Unit tests of the stack layer against listeners of the test's own on 127.0.0.1: outcomes of an open,
// the waits for input and for the close, and writes to a peer that is gone.
#include "base/clock.h"
#include "net/stack.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace corvane::net;
using corvane::base::monotonic_ms;

// In host byte order, as stack_open is given it here; the listener converts it with htonl for its
// socket address.
constexpr std::uint32_t LOOPBACK = 0x7F000001;

// A listening socket on a port the system picks; accept() hands out the connection the stack opened.
struct Listener {
    // A value of -1 means that there is no socket to close.
    int descriptor = -1;
    std::uint16_t port = 0;
    // Binds with port 0, which makes the system choose a free port, and reads the choice back with
    // getsockname. Once listen has succeeded the kernel completes connections by itself, so a test
    // can call stack_open first and accept afterwards in the same thread.
    Listener() {
        descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(LOOPBACK);
        // The non-fatal form is needed because the fatal assertions of GoogleTest return from the
        // function, which a constructor does not allow.
        EXPECT_EQ(::bind(descriptor, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        EXPECT_EQ(::listen(descriptor, 4), 0);
        socklen_t length = sizeof local;
        ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length);
        port = ntohs(local.sin_port);
    }
    ~Listener() { close(); }
    // May be called early by a test and again by the destructor; resetting the descriptor keeps
    // the second call from closing a number the system may have given out again.
    void close() {
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = -1;
    }
    // Blocks until a connection is there. The caller owns the returned descriptor and closes it.
    int accept() const { return ::accept(descriptor, nullptr, nullptr); }
};

// Expects the kernel to take the whole text in one call, which holds for the short texts used
// here; a partial send counts as a failure.
void send_all(int descriptor, const std::string& text) {
    ASSERT_EQ(::send(descriptor, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
}

// GoogleTest builds a new fixture for each test, so each starts with its own Connection, and the
// abort in TearDown runs even when a test stopped at a fatal assertion.
class StackTest : public ::testing::Test {
  protected:
    void SetUp() override { socket_delay = 2; }
    void TearDown() override { stack_abort(block); }
    // Takes without asking whether a line is ready, so call it only after stack_wait_input has
    // returned 0.
    std::string take_line() {
        char target[1024];
        block.received.take_line(target, RECEIVE_LIMIT);
        return target;
    }
    Connection block;
};

TEST_F(StackTest, LinesBeforeAndAfterThePeersClose) {
    Listener listener;
    ASSERT_EQ(stack_open(block, LOOPBACK, listener.port, 2), OpenOutcome::ESTABLISHED);
    const int peer = listener.accept();
    // Both the bytes and the close are sent before the first wait. "a" is a complete line; "b" has
    // no ending and becomes a line only because the peer has closed.
    send_all(peer, "a\r\nb");
    ::close(peer);
    ASSERT_EQ(stack_wait_input(block, RECEIVE_LIMIT, 2), 0);
    EXPECT_EQ(take_line(), "a");
    ASSERT_EQ(stack_wait_input(block, RECEIVE_LIMIT, 2), 0);
    EXPECT_EQ(take_line(), "b");
    // The result 1 comes only after both lines are taken: the close must not hide data that
    // arrived before it.
    EXPECT_EQ(stack_wait_input(block, RECEIVE_LIMIT, 2), 1);
    EXPECT_EQ(stack_tick(block), 0);
    EXPECT_EQ(block.descriptor, -1);
}

// What one fill makes ready, with the peer's bytes (and its close) already in the kernel: in line mode the
// close behind half a line makes the rest count at once.
TEST_F(StackTest, OneFillCountsWhatIsReady) {
    struct Row {
        const char* source;
        std::string sent;
        bool peer_closes;
        bool line_mode;
        // The expected count in bytes. With "ab\ncd" it is 5, so one complete line makes the half
        // line behind it count as well; "cd" alone counts 0 while the peer is open in line mode.
        int ready;
    };
    const Row rows[] = {
        {"half a line, then the close", "cd", true, true, 2},
        {"half a line, still open", "cd", false, true, 0},
        {"a line and half of the next, then the close", "ab\ncd", true, true, 5},
        {"a line and half of the next, still open", "ab\ncd", false, true, 5},
        {"binary bytes, then the close", "cd", true, false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        Listener listener;
        ASSERT_EQ(stack_open(block, LOOPBACK, listener.port, 2), OpenOutcome::ESTABLISHED);
        block.line_mode = row.line_mode;
        const int peer = listener.accept();
        send_all(peer, row.sent);
        if (row.peer_closes)
            ::close(peer);
        // The close arrives behind the data, so waiting for POLLRDHUP guarantees that both are in
        // the kernel. POLLIN would already report the data alone, and the single fill below could
        // then miss the close.
        pollfd arrived{block.descriptor, static_cast<short>(row.peer_closes ? POLLRDHUP : POLLIN), 0};
        ASSERT_EQ(::poll(&arrived, 1, 2000), 1);
        stack_fill(block);
        EXPECT_EQ(stack_data_ready(block), row.ready);
        if (!row.peer_closes)
            ::close(peer);
        // Frees the connection, since the next row opens the same block again.
        stack_abort(block);
    }
}

// With the listener closed, the kernel refuses the connection at once, and the open must report
// that instead of running to its time-out.
TEST_F(StackTest, RefusedPortFailsWithoutWaiting) {
    Listener listener;
    const std::uint16_t port = listener.port;
    listener.close();
    const std::int64_t start = monotonic_ms();
    EXPECT_EQ(stack_open(block, LOOPBACK, port, 2), OpenOutcome::FAILED);
    EXPECT_LT(monotonic_ms() - start, 1000);
    EXPECT_EQ(stack_tick(block), 0);
}

TEST_F(StackTest, InputTimeOutClosesAndTheCloseCompletesWhenThePeerCloses) {
    Listener listener;
    ASSERT_EQ(stack_open(block, LOOPBACK, listener.port, 2), OpenOutcome::ESTABLISHED);
    const int peer = listener.accept();
    // In line mode text without an ending is not input, so the wait below has to run out although
    // bytes have arrived.
    send_all(peer, "no line end");
    const std::int64_t start = monotonic_ms();
    EXPECT_EQ(stack_wait_input(block, RECEIVE_LIMIT, 1), -1);
    // The wait is 1 second; 900 ms leaves a margin for clock rounding.
    EXPECT_GE(monotonic_ms() - start, 900);
    EXPECT_EQ(block.state, LinkState::CLOSING);
    EXPECT_EQ(stack_tick(block), 1); // the peer has not closed yet
    char byte = 0;
    EXPECT_EQ(::recv(peer, &byte, 1, 0), 0); // the stack's close has reached the peer
    ::close(peer);
    ::usleep(50000);
    // The pause before this gives the peer's close time to arrive; only then does the tick go from
    // 1 to 0.
    EXPECT_EQ(stack_tick(block), 0);
    EXPECT_EQ(block.received.count, 0);
}

TEST_F(StackTest, WritingToAResetPeerFailsQuietly) {
    Listener listener;
    ASSERT_EQ(stack_open(block, LOOPBACK, listener.port, 2), OpenOutcome::ESTABLISHED);
    const int peer = listener.accept();
    // Lingering switched on with a time of zero makes close send a reset instead of an orderly
    // end.
    const linger reset{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(peer);
    ::usleep(50000);
    const std::string text(100000, 'z');
    int result = 1;
    // Several tries are allowed because a write may still be accepted before the reset is noticed;
    // the loop ends at the first 0.
    for (int i = 0; i < 3 && result != 0; ++i)
        result = stack_write(block, text); // the process must survive: no SIGPIPE
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stack_tick(block), 0);
}

TEST_F(StackTest, OrderlyCloseDropsIncomingDataAndWaitsForThePeer) {
    Listener listener;
    ASSERT_EQ(stack_open(block, LOOPBACK, listener.port, 2), OpenOutcome::ESTABLISHED);
    const int peer = listener.accept();
    send_all(peer, "unread\n");
    ASSERT_EQ(stack_write(block, "bye"), 3);
    // stack_close_and_wait blocks this process, so the peer has to act in another one. The parent
    // then closes its own copy of the peer's descriptor; otherwise the connection would stay open
    // after the child's close.
    const pid_t child = ::fork();
    if (child == 0) { // the peer: reads to our close, then closes its side
        char buffer[16];
        while (::recv(peer, buffer, sizeof buffer, 0) > 0) {
        }
        ::usleep(200000);
        ::close(peer);
        ::_exit(0);
    }
    ::close(peer);
    // Taken before the close that ends the child's reading loop, so the child's whole pause of 200
    // ms falls into the measured time. The lower bound of 150 ms leaves a margin.
    const std::int64_t start = monotonic_ms();
    EXPECT_EQ(stack_close_and_wait(block, 2), 1);
    EXPECT_GE(monotonic_ms() - start, 150);
    // The line the peer sent was never taken, and the close must have dropped it.
    EXPECT_EQ(block.received.count, 0);
    EXPECT_EQ(stack_tick(block), 0);
    ::waitpid(child, nullptr, 0);
}

} // namespace
