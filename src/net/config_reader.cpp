// net/config_reader.cpp: reads the network configuration file byte by byte and applies its keywords.
#include "net/config_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace corvane::net {

namespace {

// One part of a line (keyword or value), cut at CONFIG_PART_LIMIT characters.
struct LinePart {
    std::array<char, CONFIG_PART_LIMIT + 1> text{};
    int length = 0;
    void append(char c) {
        // The text gets no terminating zero: length alone marks its end, so setting length to 0
        // empties the part without clearing the array.
        if (length < CONFIG_PART_LIMIT)
            text[static_cast<std::size_t>(length++)] = c;
    }
    std::string_view view() const { return {text.data(), static_cast<std::size_t>(length)}; }
};

// Only the keyword is folded, so the second argument must already be in upper case: "NetMask"
// matches "NETMASK".
bool equal_upper(std::string_view keyword, std::string_view upper) {
    if (keyword.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(keyword[i])) != upper[i])
            return false;
    return true;
}

// Text longer than N - 1 characters is cut, which leaves room for the terminating zero. Bytes
// after that zero keep their old contents.
template <std::size_t N> void copy_text(std::array<char, N>& target, std::string_view text) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(target.data(), text.data(), length);
    target[length] = 0;
}

// A dotted address as is; a host name through the name servers listed so far; 0 when neither gives one.
std::uint32_t read_address(std::string_view value, const NetworkSettings& settings, ConfigHooks& hooks) {
    std::uint32_t address = 0;
    if (parse_dotted_address(value, address))
        return address;
    // This makes the order of lines matter: a host name above the first usable NAMESERVER line
    // yields 0.
    if (settings.name_servers.count == 0)
        return 0;
    return hooks.resolve(value, settings.name_servers);
}

// Address 0 is what read_address returns on failure, so a failed lookup adds nothing. Servers stay
// in file order; duplicates and entries beyond the limit are dropped silently.
void add_server(ServerList& list, std::uint32_t address) {
    if (address == 0 || list.count >= SERVER_LIMIT)
        return;
    for (int i = 0; i < list.count; ++i)
        if (list.addresses[static_cast<std::size_t>(i)] == address)
            return;
    list.addresses[static_cast<std::size_t>(list.count++)] = address;
}

// The mask a gateway's network gets when the line names none, from the network's top two bits.
std::uint32_t default_mask(std::uint32_t network) {
    switch (network >> 30) {
    case 0:
    case 1: return 0xFF000000;
    case 2: return 0xFFFFFE00;
    default: return 0xFFFFFF00;
    }
}

// "router[,network[,mask]]", every part dotted decimal. Entries stay in order of decreasing mask.
void add_gateway(std::string_view value, NetworkSettings& settings) {
    std::array<std::string_view, 3> parts{};
    std::size_t part_count = 0;
    // The loop ends after three parts, so anything behind a third comma is ignored. A trailing
    // comma still counts as an empty part, which then fails to parse and discards the line.
    while (part_count < parts.size()) {
        const std::size_t comma = value.find(',');
        parts[part_count++] = value.substr(0, comma);
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    // The entry is built locally and stored last, so a line with a bad part leaves the table
    // unchanged. With a router alone, network and mask keep the defaults of Gateway.
    Gateway entry;
    if (!parse_dotted_address(parts[0], entry.router))
        return;
    if (part_count >= 2) {
        if (!parse_dotted_address(parts[1], entry.network))
            return;
        entry.mask = default_mask(entry.network);
        if (part_count >= 3 && !parse_dotted_address(parts[2], entry.mask))
            return;
    }
    if (settings.gateway_count >= GATEWAY_LIMIT)
        return;
    int place = settings.gateway_count;
    // Insertion from the end: entries with a smaller mask move up one place. With 0xFFFFFF00 and
    // 0xFF000000 stored, a new 0xFFFF0000 shifts the second to index 2 and lands at 1. The strict
    // comparison keeps equal masks in file order, and the limit check above keeps the topmost
    // write inside the array.
    while (place > 0 && settings.gateways[static_cast<std::size_t>(place - 1)].mask < entry.mask) {
        settings.gateways[static_cast<std::size_t>(place)] = settings.gateways[static_cast<std::size_t>(place - 1)];
        --place;
    }
    settings.gateways[static_cast<std::size_t>(place)] = entry;
    ++settings.gateway_count;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "hh:hh:hh:hh:hh:hh,address"; the address is 0.0.0.0 unless dotted decimal.
void set_ethernet_entry(std::string_view value, NetworkSettings& settings) {
    // Collected locally so that a malformed octet leaves the earlier entry whole.
    std::array<std::uint8_t, 6> ethernet{};
    std::size_t at = 0;
    for (std::size_t octet = 0; octet < ethernet.size(); ++octet) {
        if (at + 2 > value.size())
            return;
        const int high = hex_digit(value[at]);
        const int low = hex_digit(value[at + 1]);
        if (high < 0 || low < 0)
            return;
        ethernet[octet] = static_cast<std::uint8_t>(high * 16 + low);
        at += 2;
        if (at < value.size() && (value[at] == ':' || value[at] == ','))
            ++at;
    }
    settings.ethernet_address = ethernet;
    std::uint32_t address = 0;
    if (!parse_dotted_address(value.substr(at), address))
        address = 0;
    settings.ethernet_own_address = address;
    settings.ethernet_entry_set = true;
}

// A leading "?" only silences the message for a file that can't be opened. At the depth limit a
// file counts as not openable, which ends a chain of files including each other. Included lines
// change the same settings, at the point of the INCLUDE line.
void include_file(std::string_view value, NetworkSettings& settings, ConfigHooks& hooks, int depth) {
    const bool optional = !value.empty() && value.front() == '?';
    const std::string_view name = optional ? value.substr(1) : value;
    ByteSource* source = depth < INCLUDE_DEPTH_LIMIT ? hooks.open_include(name) : nullptr;
    if (source == nullptr) {
        if (!optional)
            hooks.show(std::string("\n\rUnable to open '").append(name).append("'\n\r"));
        return;
    }
    read_config(*source, settings, hooks, depth + 1);
    hooks.close_include(source);
}

} // namespace

// Reading stops at the first non-digit, and no digits give 0. The result wraps to 16 bits: "70000"
// becomes 4464 and "-1" becomes 65535.
std::uint16_t parse_config_number(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    std::uint32_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        value = value * 10 + static_cast<std::uint32_t>(text[at++] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

// Writes `address` only on success, so callers may preset a default. Accepts surrounding brackets,
// the closing one being optional.
bool parse_dotted_address(std::string_view text, std::uint32_t& address) {
    if (!text.empty() && text.front() == '[') {
        text.remove_prefix(1);
        if (!text.empty() && text.back() == ']')
            text.remove_suffix(1);
    }
    std::uint32_t result = 0;
    std::size_t at = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (at >= text.size() || text[at] != '.')
                return false;
            ++at;
        }
        std::uint32_t number = 0;
        int digits = 0;
        // A fourth digit is taken in just so that the check below can refuse it: "0010" fails
        // although its value is 10. The cap also keeps the number from overflowing.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
            number = number * 10 + static_cast<std::uint32_t>(text[at++] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || number > 255)
            return false;
        result = (result << 8) | number;
    }
    if (at != text.size())
        return false;
    address = result;
    return true;
}

// Unknown keywords are ignored. A repeated keyword overwrites a single value, while servers and
// gateways accumulate.
void apply_setting(std::string_view keyword, std::string_view value, NetworkSettings& settings, ConfigHooks& hooks,
                   int depth) {
    if (keyword.empty() || value.empty())
        return;
    if (equal_upper(keyword, "MY_IP") || equal_upper(keyword, "IP")) {
        // The first letter alone decides, so a host name starting with B or D also selects this
        // branch and is never looked up.
        const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(value.front())));
        if (first == 'B' || first == 'D') {
            settings.own_address_by_bootp = true;
            return;
        }
        settings.own_address_by_bootp = false;
        settings.own_address = read_address(value, settings, hooks);
    } else if (equal_upper(keyword, "NETMASK")) {
        settings.netmask = read_address(value, settings, hooks);
    } else if (equal_upper(keyword, "GATEWAY")) {
        add_gateway(value, settings);
    } else if (equal_upper(keyword, "NAMESERVER")) {
        add_server(settings.name_servers, read_address(value, settings, hooks));
    } else if (equal_upper(keyword, "COOKIE")) {
        add_server(settings.cookie_servers, read_address(value, settings, hooks));
    } else if (equal_upper(keyword, "DOMAINSLIST")) {
        copy_text(settings.domain, value);
    } else if (equal_upper(keyword, "HOSTNAME")) {
        copy_text(settings.host_name, value);
    } else if (equal_upper(keyword, "SOCKDELAY")) {
        settings.socket_delay = parse_config_number(value);
        // The flag tells a configured 0 from a setting that was not given.
        settings.socket_delay_set = true;
    } else if (equal_upper(keyword, "ETHIP")) {
        set_ethernet_entry(value, settings);
    } else if (equal_upper(keyword, "MSS")) {
        settings.mss = parse_config_number(value);
        settings.mss_set = true;
    } else if (equal_upper(keyword, "BOOTP")) {
        settings.bootp_server = read_address(value, settings, hooks);
    } else if (equal_upper(keyword, "BOOTPTO")) {
        settings.bootp_timeout = parse_config_number(value);
    } else if (equal_upper(keyword, "DOMAINTO")) {
        settings.domain_timeout = parse_config_number(value);
    } else if (equal_upper(keyword, "INACTIVE")) {
        settings.inactive_timeout = parse_config_number(value);
    } else if (equal_upper(keyword, "MULTIHOMES")) {
        settings.multihomes = parse_config_number(value);
    } else if (equal_upper(keyword, "DATATIMEOUT")) {
        settings.data_timeout = parse_config_number(value);
        settings.data_timeout_set = true;
    } else if (equal_upper(keyword, "PRINT")) {
        hooks.show(std::string(value).append("\n\r"));
    } else if (equal_upper(keyword, "INCLUDE")) {
        include_file(value, settings, hooks, depth);
    }
}

// Each nested call has its own parts and flags, so an include cannot disturb the line being
// applied by its caller.
void read_config(ByteSource& source, NetworkSettings& settings, ConfigHooks& hooks, int depth) {
    LinePart keyword;
    LinePart value;
    bool in_value = false; // the first unquoted "=" has been seen
    bool quoting = false;
    bool comment = false;
    for (int c = source.next_byte(); c >= 0; c = source.next_byte()) {
        // Either character ends a line; in a CR LF pair the second finds both parts empty and
        // applies nothing. The reset also ends an unclosed quotation.
        if (c == '\r' || c == '\n') {
            if (keyword.length > 0 && value.length > 0)
                apply_setting(keyword.view(), value.view(), settings, hooks, depth);
            keyword.length = 0;
            value.length = 0;
            in_value = quoting = comment = false;
            continue;
        }
        // Tested before the quote, so a quotation mark inside a comment has no effect.
        if (comment)
            continue;
        if (c == '"') {
            quoting = !quoting;
            continue;
        }
        if (!quoting) {
            // Unquoted blanks vanish even inside a value: a PRINT text needs quotes to keep its
            // spaces.
            if (c == ' ' || c == '\t')
                continue;
            if (c == '#' || c == ';') {
                comment = true;
                continue;
            }
            // Later unquoted equals signs are dropped as well: A=b=c gives the value "bc".
            if (c == '=') {
                in_value = true;
                continue;
            }
        }
        (in_value ? value : keyword).append(static_cast<char>(c));
    }
    // A last line without a line end is not applied.
}

} // namespace corvane::net
