// net/stack.h: the TCP/IP stack layer under the network channels: connection blocks on non-blocking sockets,
// the waits, the reads and writes, name lookup and the own address. The kernel does TCP; this layer only
// moves bytes between its sockets and the blocks, and maps what happened to the outcomes the channels need.
#pragma once
#include "net/config_reader.h"
#include "net/receive_buffer.h"

#include <cstdint>
#include <string_view>

struct pollfd;

namespace corvane::net {

enum class LinkState : std::uint8_t {
    IDLE,        // no connection: never opened, closed, or given up
    UNREACHABLE, // the last open found no route to the address
    ESTABLISHED, // connected; `peer_closed` tells whether more bytes can come
    CLOSING,     // the stack is closing it after a receive time-out, dropping what arrives
};

// A channel's connection block. The channel table owns it; it lives until the process ends.
struct Connection {
    int descriptor = -1;
    LinkState state = LinkState::IDLE;
    bool line_mode = true;
    bool peer_closed = false; // end of stream or reset seen: nothing more will arrive
    std::uint32_t peer_address = 0;
    std::int64_t last_activity = 0;    // milliseconds of the monotonic clock
    std::int64_t closing_deadline = 0; // CLOSING: when to give up and abort; -1 for never
    ReceiveBuffer received;
};

// Outcome of opening a connection and waiting for it.
enum class OpenOutcome : std::uint8_t { ESTABLISHED, FAILED, UNREACHABLE };

// The settings read from the configuration file at stack_init, and the limit of every wait in seconds
// (0: no limit).
extern NetworkSettings settings;
extern std::uint16_t socket_delay;

// A deadline `seconds` from now on base::monotonic_ms; -1 (never reached) for 0.
std::int64_t deadline_after(std::uint32_t seconds);

enum class WaitKind : std::uint8_t { NORMAL, LOOKUP };
// Blocks in poll() on `fds` until an event or `deadline`; other signals are waited through. Returns the number
// of ready descriptors, 0 at the deadline. An ending signal (Ctrl-C) ends the run (NORMAL) or makes the wait
// return -1 (LOOKUP). Flushes standard output before blocking.
int wait_for_events(pollfd* fds, int count, std::int64_t deadline, WaitKind kind);

// Reads the configuration file and settles the own address. Ends the program with status 3 when there
// is no own address.
void stack_init();
// The own address as "getip(-1)" reports it.
std::uint32_t stack_local_address();
// Takes the stack back to how the process found it: no settings read, the default socket delay, no own
// address, the lookup limit not fixed yet. Every connection must have been closed.
void stack_reset();

// Dotted decimal as is, else a name lookup. 0 when nothing is found or the lookup was interrupted.
std::uint32_t stack_resolve(std::string_view host);
// A lookup through `servers` (the system's resolver configuration and hosts file when the list is empty),
// limited to `timeout_seconds` in all (0: no limit). Applies the "DOMAINSLIST" rule. 0 when nothing found.
std::uint32_t resolve_name(std::string_view name, const ServerList& servers, std::uint32_t timeout_seconds);
// The own address the system has configured: the interface of the default route, else the first interface
// that is up and not loopback; 0 when there is none.
std::uint32_t system_own_address();

// Clears the block and starts an active open; then waits up to `seconds` for it to be established.
OpenOutcome stack_open(Connection& block, std::uint32_t address, std::uint16_t port, std::uint16_t seconds);
// Moves the bytes the kernel has for the block into its buffer without waiting. Returns true when new
// bytes came.
bool stack_fill(Connection& block);
// 0 for a block holding no connection and no unread byte, else non-zero. Looks afresh at the socket.
int stack_tick(Connection& block);
// The per-line service: what stack_tick does, but only where something is due (a close in progress, an
// idle limit passed); otherwise no system call and non-zero.
int stack_service(Connection& block);
// Bytes ready: in line mode 0 until a whole line (or a full piece, or the close) is there, then all of them.
int stack_data_ready(const Connection& block);
// 0 when data is ready, 1 when the connection has closed with nothing left, -1 at the time-out (the stack
// then starts closing the connection).
int stack_wait_input(Connection& block, int limit, std::uint16_t seconds);
// Writes all of `text`; returns its length, or 0 when the block is not connected or the connection failed.
// When the peer leaves no room to write for `socket_delay` seconds, the connection is reset and 0 comes back.
int stack_write(Connection& block, std::string_view text);
// Starts the orderly close, then waits up to `seconds` for the peer's close, dropping incoming data.
// Returns 1 when closed, -1 at the time-out (the connection is then aborted).
int stack_close_and_wait(Connection& block, std::uint16_t seconds);
// Resets the connection at once (nothing more is sent) and releases its socket.
void stack_abort(Connection& block);

// Four decimal numbers 0 to 255 joined by ".", top byte first, into `target` (at least 16 bytes).
void stack_address_text(std::uint32_t address, char* target);

} // namespace corvane::net
