// net/stack_init.cpp: bringing the stack up: finding and reading the configuration file, the stack's
// messages, the own address, and host lookups with the configured limits.
#include "base/exit.h"
#include "platform/process.h"
#include "net/stack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace corvane::net {

namespace {

std::uint32_t own_address = 0;
// The time limit of one host lookup, fixed at the first lookup ("DOMAINTO", or four times socket_delay).
bool lookup_limit_fixed = false;
std::uint32_t lookup_limit = 0;

class FileSource final : public ByteSource {
  public:
    explicit FileSource(std::FILE* file) : file_(file) {}
    ~FileSource() { std::fclose(file_); }
    int next_byte() override { return std::getc(file_); }

  private:
    std::FILE* file_;
};

// The stack writes its line ends as CR/LF pairs in either order; a terminal wants one line feed.
void show_message(std::string_view text) {
    std::fflush(stdout);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool pair =
            i + 1 < text.size() && ((c == '\n' && text[i + 1] == '\r') || (c == '\r' && text[i + 1] == '\n'));
        out += pair ? '\n' : c;
        if (pair)
            ++i;
    }
    std::fwrite(out.data(), 1, out.size(), stderr);
}

std::uint32_t fixed_lookup_limit() {
    if (!lookup_limit_fixed) {
        lookup_limit = settings.domain_timeout != 0 ? settings.domain_timeout : 4u * socket_delay;
        lookup_limit_fixed = true;
    }
    return lookup_limit;
}

class StackHooks final : public ConfigHooks {
  public:
    ByteSource* open_include(std::string_view name) override {
        std::string path(name);
        for (char& c : path)
            if (c == '\\')
                c = '/';
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
            return nullptr;
        auto* source = new (std::nothrow) FileSource(file);
        if (source == nullptr)
            std::fclose(file);
        return source;
    }
    void close_include(ByteSource* source) override { delete static_cast<FileSource*>(source); }
    void show(std::string_view text) override { show_message(text); }
    std::uint32_t resolve(std::string_view name, const ServerList& servers) override {
        return resolve_name(name, servers, fixed_lookup_limit());
    }
};

// The directory searched before and after the current one: the value of "WATTCP.CFG" with a "/", or the
// directory of the interpreter's own executable. A shell cannot export a name with a dot in it, so
// "WATTCP_CFG" stands in for "WATTCP.CFG" when that one is not set at all.
std::string search_directory() {
    const char* value = std::getenv("WATTCP.CFG");
    if (value == nullptr)
        value = std::getenv("WATTCP_CFG");
    if (value != nullptr)
        return std::string(value) + "/";
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string_view own(path, static_cast<std::size_t>(length));
    const std::size_t slash = own.rfind('/');
    return slash == std::string_view::npos ? std::string{} : std::string(own.substr(0, slash + 1));
}

// Reads the first configuration file that opens; false when none does.
bool read_configuration_file(StackHooks& hooks) {
    const std::string directory = search_directory();
    const std::string candidates[] = {directory + "WATTCP.CFG", "WATTCP.CFG", "TCP.CFG", directory + "TCP.CFG"};
    for (const std::string& name : candidates) {
        std::FILE* file = std::fopen(name.c_str(), "rb");
        if (file == nullptr)
            continue;
        FileSource source(file);
        read_config(source, settings, hooks);
        return true;
    }
    hooks.show("Config file not found\n\r");
    return false;
}

} // namespace

void stack_init() {
    StackHooks hooks;
    const bool found = read_configuration_file(hooks);
    if (!found)
        hooks.show("Configuring through BOOTP/DHCP\r\n");
    if (settings.socket_delay_set)
        socket_delay = settings.socket_delay;
    own_address = settings.own_address;
    if (!found || settings.own_address_by_bootp || own_address == 0) {
        // What BOOTP/DHCP would hand out: the address the system has configured.
        own_address = system_own_address();
        if (own_address == 0) {
            hooks.show("BOOTP/DHCP failed\r\n");
            base::exit_program(3);
        }
        // Without a domain, the part of the host name after its first "." serves as one.
        const char* dot = std::strchr(settings.host_name.data(), '.');
        if (settings.domain[0] == 0 && dot != nullptr)
            std::snprintf(settings.domain.data(), settings.domain.size(), "%s", dot + 1);
    }
}

std::uint32_t stack_local_address() {
    return own_address;
}

void stack_reset() {
    settings = NetworkSettings{};
    socket_delay = settings.socket_delay; // the delay of a configuration that sets none
    own_address = 0;
    lookup_limit_fixed = false;
    lookup_limit = 0;
}

std::uint32_t stack_resolve(std::string_view host) {
#ifdef __EMSCRIPTEN__
    // A page has no TCP: every host is one that cannot be resolved (net/web_no_tcp.cpp).
    (void)host;
    return 0;
#endif
    std::uint32_t address = 0;
    if (parse_dotted_address(host, address))
        return address;
    return resolve_name(host, settings.name_servers, fixed_lookup_limit());
}

} // namespace corvane::net
