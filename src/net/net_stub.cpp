// net/net_stub.cpp: a network layer whose channels never connect; stands in until the real layer lands.
#include "net/net.h"

#include <cstdio>

namespace corvane::net {

// Nothing in this layer raises the count, so net_poll_if_active skips its call to net_poll.
int active_blocks = 0;
namespace {
std::int16_t socket_delay = 30;
}

void net_poll() {}
int net_wait_descriptors(pollfd*, int) { return 0; }
const std::uint8_t* parse_connect(const std::uint8_t*, int& error_code) {
    error_code = 0;
    return nullptr;
}
const std::uint8_t* parse_disconnect(const std::uint8_t*, int& error_code) {
    error_code = 0;
    return nullptr;
}
const std::uint8_t* parse_send_channel(const std::uint8_t*, int& channel) {
    channel = 0;
    return nullptr;
}
int net_send(int, std::string_view) { return -1; }
// Ends `target` even though nothing came in, so a caller that overlooks the -1 reads an empty
// text.
int net_receive(int, char* target, int) {
    target[0] = 0;
    return -1;
}
std::int16_t net_available(int) { return -1; }
std::int32_t net_peer_address(std::int32_t) { return 0; }
void net_address_text(std::int32_t address, char* target) {
    const auto bits = static_cast<std::uint32_t>(address);
    std::snprintf(target, 16, "%u.%u.%u.%u", bits >> 24, (bits >> 16) & 255, (bits >> 8) & 255, bits & 255);
}
std::int16_t net_status(int) { return 0; }
// Returns the delay in force before the call. Zero or a negative value changes nothing, so it
// serves as a query.
std::int32_t net_set_timeout(std::int32_t value) {
    const std::int16_t previous = socket_delay;
    if (value > 0)
        socket_delay = static_cast<std::int16_t>(value & 0xFFFF);
    return previous;
}
bool stack_is_up() { return false; }
void net_shutdown() {}

} // namespace corvane::net
