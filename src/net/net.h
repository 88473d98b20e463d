// net/net.h: TCP connections on ten channels, as the statements and functions see them.
#pragma once
#include <cstdint>
#include <string_view>

struct pollfd;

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

// For a wait elsewhere (the "sleep(" of the console): writes into `fds` the descriptors the open connections
// need watched, at most `capacity`, and returns how many. After poll() returns, call net_poll().
int net_wait_descriptors(pollfd* fds, int capacity);

// Statement handlers: position after the keyword in, position after the statement out. `error_code` is set
// to -1 on success, or to the ErrorCode (4, "Wrong type") with a null result.
const std::uint8_t* parse_connect(const std::uint8_t* position, int& error_code);
const std::uint8_t* parse_disconnect(const std::uint8_t* position, int& error_code);
// Reads the channel of "send"; returns where the print list starts, or null for a string channel ("Syntax").
const std::uint8_t* parse_send_channel(const std::uint8_t* position, int& channel);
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

// True once the first "connect" has brought the stack up.
bool stack_is_up();
// At program end: aborts every connection still open. Safe to call more than once.
void net_shutdown();

} // namespace corvane::net
