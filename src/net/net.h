// net/net.h: TCP connections on ten channels, as the statements and functions see them.
#pragma once
#include <cstdint>
#include <string_view>

namespace corvane::net {

inline constexpr int NET_CHANNELS = 10;

// Number of channels that hold a connection block; the per-line service step costs nothing while it is 0.
extern int active_blocks;

// The per-line service step: services every open connection. Makes no system call when nothing needs one.
void net_poll();
inline void net_poll_if_active() {
    if (active_blocks != 0)
        net_poll();
}

// The statements. Channel numbers are clamped to 0..9, never rejected. What happens on the network is no error:
// it only sets the channel's status ("status(").
//
// "connect": brings the stack up on first use (a stack that cannot start ends the run), closes what the channel
// holds (waiting for the peer up to the socket delay), then resolves `host` and opens a connection to the low 16
// bits of `port`. A `mode` whose second character is "b" or "B" makes it binary, any other a line connection.
// Status 1 when it is open, -2 for an unreachable address, 0 otherwise (a host text over 255 characters is never
// looked up). Reports "Out of memory" when no connection block can be had.
void net_connect(std::int32_t channel, std::int32_t port, std::string_view host, std::string_view mode);
// "disconnect": closes the channel's connection and waits for the peer up to the socket delay; status 0. A
// channel that never had a "connect" starts no stack.
void net_disconnect(std::int32_t channel);
// "send": writes `text` byte for byte; returns its length, 0 when the connection is not up or failed, -1 (and
// status 0) for a channel that never had a "connect".
int net_send(int channel, std::string_view text);

// Functions. Channels are already clamped to 0..9 by the caller unless noted.
// "receive(": writes the text into `target` (NUL-terminated, at most `room` characters); returns its length or
// -1 when nothing was received.
int net_receive(int channel, char* target, int room);
std::int16_t net_available(int channel);
std::int32_t net_peer_address(std::int32_t channel);       // negative: the own address
void net_address_text(std::int32_t address, char* target); // at least 16 bytes
std::int16_t net_status(int channel);
std::int32_t net_set_timeout(std::int32_t value);

// True once the first "connect" has brought the stack up. From then on the waits for input of the program
// serve the connections, and a run ended by a signal says so.
bool stack_is_up();
// At program end: aborts every connection still open. Safe to call more than once.
void net_shutdown();
// Before the next program in the same process: every channel as at start-up (no connection block, status 0),
// the stack down again, so that the next "connect" reads the configuration afresh, and the default socket delay.
void net_reset();

} // namespace corvane::net
