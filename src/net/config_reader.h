// net/config_reader.h: the network configuration file reader: its byte-by-byte syntax, its keywords and the
// settings they leave. It knows nothing of files or sockets, so it can be driven from a text in memory.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace corvane::net {

// Longest keyword part and value part of one line; longer ones are cut to this length.
inline constexpr int CONFIG_PART_LIMIT = 79;
inline constexpr int HOST_NAME_LIMIT = 50;
inline constexpr int GATEWAY_LIMIT = 12;
inline constexpr int SERVER_LIMIT = 10;
// How deep "INCLUDE" files may nest; a deeper one counts as a file that cannot be opened, which ends
// files that include each other.
inline constexpr int INCLUDE_DEPTH_LIMIT = 8;

struct Gateway {
    std::uint32_t router = 0;
    std::uint32_t network = 0; // 0 with mask 0: every destination off the own network
    std::uint32_t mask = 0;
};

struct ServerList {
    std::array<std::uint32_t, SERVER_LIMIT> addresses{};
    int count = 0;
};

// Everything the file can set, with the values in force when it sets nothing. Texts are NUL-terminated.
struct NetworkSettings {
    std::uint32_t own_address = 0;
    bool own_address_by_bootp = false; // "MY_IP" named BOOTP/DHCP
    std::uint32_t netmask = 0xFFFFFE00;
    std::array<Gateway, GATEWAY_LIMIT> gateways{};
    int gateway_count = 0;
    ServerList name_servers;
    ServerList cookie_servers;
    std::array<char, CONFIG_PART_LIMIT + 1> domain{};
    std::array<char, HOST_NAME_LIMIT + 1> host_name{};
    bool socket_delay_set = false;
    std::uint16_t socket_delay = 30;
    std::array<std::uint8_t, 6> ethernet_address{}; // "ETHIP": kept, a Linux host has no use for it
    std::uint32_t ethernet_own_address = 0;
    bool ethernet_entry_set = false;
    bool mss_set = false;
    std::uint16_t mss = 576;
    std::uint32_t bootp_server = 0xFFFFFFFF;
    std::uint16_t bootp_timeout = 30;
    std::uint16_t domain_timeout = 0;
    std::uint16_t inactive_timeout = 0;
    std::uint16_t multihomes = 0;
    bool data_timeout_set = false;
    std::uint16_t data_timeout = 120;
};

// A stream of bytes: next_byte returns 0..255, or -1 at the end.
class ByteSource {
  public:
    virtual int next_byte() = 0;

  protected:
    ~ByteSource() = default;
};

// What reading needs from the world around it. The reader calls these in file order.
class ConfigHooks {
  public:
    // Opens the "INCLUDE" file `name` (as written, "?" removed); null when it cannot be opened. The source
    // stays valid until close_include.
    virtual ByteSource* open_include(std::string_view name) = 0;
    virtual void close_include(ByteSource* source) = 0;
    // Shows a message of the stack; line ends are written as the stack writes them ("\n\r" or "\r\n").
    virtual void show(std::string_view text) = 0;
    // Resolves a host name given as a value, asking only `servers`; 0 when it gives no address.
    virtual std::uint32_t resolve(std::string_view name, const ServerList& servers) = 0;

  protected:
    ~ConfigHooks() = default;
};

// Reads `source` to its end, applying each complete line to `settings`. `depth` counts the files that
// include this one.
void read_config(ByteSource& source, NetworkSettings& settings, ConfigHooks& hooks, int depth = 0);

// Applies one setting; `keyword` in any case. Unknown keywords do nothing.
void apply_setting(std::string_view keyword, std::string_view value, NetworkSettings& settings, ConfigHooks& hooks,
                   int depth = 0);

// A number as the file writes it: optional blanks and sign, decimal digits up to the first other character,
// 0 without digits, kept in 16 bits.
std::uint16_t parse_config_number(std::string_view text);

// Four decimal numbers 0..255 joined by "." (a leading "[" and a closing "]" are allowed), nothing else.
// Returns false when `text` is not in that form.
bool parse_dotted_address(std::string_view text, std::uint32_t& address);

} // namespace corvane::net
