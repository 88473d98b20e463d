// net/channels.cpp: the ten network channels: what "connect", "disconnect" and "send" do with their values,
// the network functions and the per-line service step.
#include "base/clock.h"
#include "base/exit.h"
#include "base/report.h"
#include "net/net.h"
#include "net/stack.h"
#include "platform/signals.h"
#include "platform/wait.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <new>
#include <poll.h>

namespace corvane::net {

int active_blocks = 0;

namespace {

enum : std::int16_t {
    NET_OPEN = 1,
    NET_CLOSED = 0,
    NET_FAILED = 2,
    NET_OPEN_FAILED = -2,
};

// Longest host text "connect" accepts; a longer one is refused rather than cut to another name.
constexpr std::size_t HOST_TEXT_LIMIT = 255;
// While connection blocks exist, a wait for input of the program serves them at least this often.
constexpr std::int64_t SERVICE_INTERVAL_MS = 1000;

struct NetChannel {
    Connection* block = nullptr; // from the first "connect" on until the process ends
    std::int16_t status = NET_CLOSED;
    std::uint16_t binary_mode = 0;
};

std::array<NetChannel, NET_CHANNELS> channel_table;
bool stack_ready = false;

int clamp_channel(std::int32_t channel) {
    return channel > 9 ? 9 : channel < 0 ? 0 : channel;
}

// An attempt that found no route counts as given up once the program acts on the channel again.
void forget_unreachable(Connection& block) {
    if (block.state == LinkState::UNREACHABLE)
        block.state = LinkState::IDLE;
}

void close_connection(int channel) {
    NetChannel& entry = channel_table[static_cast<std::size_t>(channel)];
    entry.status = NET_OPEN;
    if (entry.block == nullptr) {
        entry.status = NET_CLOSED;
        return;
    }
    stack_close_and_wait(*entry.block, socket_delay);
    entry.status = NET_CLOSED;
}

// For a wait for input of the program (the "sleep(" of the console): the descriptors the connections need
// watched, and how soon they must be served again.
int wait_descriptors(pollfd* fds, int capacity, std::int64_t& wake_at) {
    if (active_blocks != 0) {
        const std::int64_t service_at = base::monotonic_ms() + SERVICE_INTERVAL_MS;
        if (wake_at < 0 || wake_at > service_at)
            wake_at = service_at;
    }
    int count = 0;
    for (const NetChannel& entry : channel_table) {
        if (count >= capacity)
            break;
        // Only a close in progress needs watching; open connections are the kernel's business until the
        // program asks about them.
        if (entry.block != nullptr && entry.block->state == LinkState::CLOSING && entry.block->descriptor >= 0)
            fds[count++] = pollfd{entry.block->descriptor, POLLIN, 0};
    }
    return count;
}

// A run ended by a signal while the stack is up says so, on a line of its own below the screen.
void say_terminating() {
    base::prepare_last_message();
    std::fputs("\nTerminating program\n", stderr);
}

void open_connection(int channel, std::uint16_t port, std::string_view host, bool binary) {
    NetChannel& entry = channel_table[static_cast<std::size_t>(channel)];
    entry.status = NET_OPEN;
    if (!stack_ready) {
        stack_init();
        stack_ready = true;
        platform::set_wait_source(wait_descriptors, net_poll);
        platform::set_before_end_by_signal(say_terminating);
    }
    if (entry.block != nullptr) {
        close_connection(channel);
        entry.status = NET_OPEN;
    } else {
        entry.block = new (std::nothrow) Connection{};
        if (entry.block == nullptr)
            base::report_error(base::ErrorCode::OUT_OF_MEMORY);
        ++active_blocks;
        platform::want_line_service(platform::LINE_SERVICE_NETWORK, true);
    }
    if (host.size() > HOST_TEXT_LIMIT) {
        entry.status = NET_CLOSED;
        return;
    }
    const std::uint32_t address = stack_resolve(host);
    if (address == 0) {
        entry.status = NET_CLOSED;
        return;
    }
    switch (stack_open(*entry.block, address, port, socket_delay)) {
    case OpenOutcome::UNREACHABLE: entry.status = NET_OPEN_FAILED; return;
    case OpenOutcome::FAILED: entry.status = NET_CLOSED; return;
    case OpenOutcome::ESTABLISHED: break;
    }
    entry.block->line_mode = !binary;
    entry.binary_mode = binary ? 1 : 0;
}

} // namespace

void net_poll() {
    for (NetChannel& entry : channel_table)
        if (entry.block != nullptr && stack_service(*entry.block) == 0)
            entry.status = NET_CLOSED;
}

void net_connect(std::int32_t channel, std::int32_t port, std::string_view host, std::string_view mode) {
    const bool binary = mode.size() >= 2 && std::toupper(static_cast<unsigned char>(mode[1])) == 'B';
    open_connection(clamp_channel(channel), static_cast<std::uint16_t>(port & 0xFFFF), host, binary);
}

void net_disconnect(std::int32_t channel) {
    close_connection(clamp_channel(channel));
}

int net_send(int channel, std::string_view text) {
    NetChannel& entry = channel_table[static_cast<std::size_t>(clamp_channel(channel))];
    if (entry.block == nullptr) {
        entry.status = NET_CLOSED;
        return -1;
    }
    entry.status = NET_OPEN;
    forget_unreachable(*entry.block);
    return stack_write(*entry.block, text);
}

int net_receive(int channel, char* target, int room) {
    if (room < 0 || target == nullptr || channel < 0 || channel >= NET_CHANNELS)
        return 0;
    const int limit = room < RECEIVE_LIMIT ? room : RECEIVE_LIMIT;
    target[0] = 0;
    NetChannel& entry = channel_table[static_cast<std::size_t>(channel)];
    entry.status = NET_OPEN;
    if (entry.block == nullptr) {
        entry.status = NET_CLOSED;
        return -1;
    }
    Connection& block = *entry.block;
    forget_unreachable(block);
    if (limit < 2) // no room for even one character
        return -1;
    switch (stack_wait_input(block, limit, socket_delay)) {
    case 1: entry.status = NET_CLOSED; return -1;
    case -1: entry.status = NET_FAILED; return -1;
    default: break;
    }
    if (block.received.count <= 0)
        return -1;
    return block.line_mode ? block.received.take_line(target, limit) : block.received.take_binary(target, limit);
}

std::int16_t net_available(int channel) {
    NetChannel& entry = channel_table[static_cast<std::size_t>(clamp_channel(channel))];
    entry.status = NET_OPEN;
    if (entry.block == nullptr) {
        entry.status = NET_CLOSED;
        return -1;
    }
    forget_unreachable(*entry.block);
    stack_fill(*entry.block);
    return static_cast<std::int16_t>(stack_data_ready(*entry.block));
}

std::int32_t net_peer_address(std::int32_t channel) {
    if (channel < 0)
        return stack_ready ? static_cast<std::int32_t>(stack_local_address()) : 0;
    const NetChannel& entry = channel_table[static_cast<std::size_t>(clamp_channel(channel))];
    if (entry.block == nullptr || entry.block->state != LinkState::ESTABLISHED)
        return 0;
    return static_cast<std::int32_t>(entry.block->peer_address);
}

void net_address_text(std::int32_t address, char* target) {
    stack_address_text(static_cast<std::uint32_t>(address), target);
}

std::int16_t net_status(int channel) {
    NetChannel& entry = channel_table[static_cast<std::size_t>(clamp_channel(channel))];
    if (entry.block != nullptr && stack_tick(*entry.block) == 0)
        entry.status = NET_CLOSED;
    return entry.status;
}

std::int32_t net_set_timeout(std::int32_t value) {
    const std::uint16_t previous = socket_delay;
    if (value > 0)
        socket_delay = static_cast<std::uint16_t>(value & 0xFFFF);
    return static_cast<std::int16_t>(previous);
}

bool stack_is_up() {
    return stack_ready;
}

void net_shutdown() {
    for (NetChannel& entry : channel_table)
        if (entry.block != nullptr)
            stack_abort(*entry.block);
}

void net_reset() {
    for (NetChannel& entry : channel_table) {
        if (entry.block != nullptr) {
            stack_abort(*entry.block);
            delete entry.block;
        }
        entry = NetChannel{};
    }
    active_blocks = 0;
    platform::want_line_service(platform::LINE_SERVICE_NETWORK, false);
    stack_ready = false;
    stack_reset();
}

} // namespace corvane::net
