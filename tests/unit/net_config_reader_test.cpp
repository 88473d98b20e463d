// Unit tests of the network configuration reader: the byte-by-byte syntax, the keywords, includes and the
// messages, each row a file text and what it must leave.
#include "net/config_reader.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace corvane::net;

// Feeds configuration text held in memory to the reader and checks the settings, messages and host
// lookups it leaves behind. The reader pulls bytes from a source and reaches the outside only
// through hooks, so a string stands in for the file and tables stand in for include files and name
// resolution. Tests start from default settings, run the reader once over the text and compare the
// results. Since lines take effect in the order they are read, several tests depend on which line
// comes first. The parser for dotted addresses is also tested directly.
class TextSource final : public ByteSource {
  public:
    explicit TextSource(std::string text) : text_(std::move(text)) {}
    // The cast keeps bytes from 128 up positive; without it a byte of 0xFF could come back as -1
    // and look like the end. At the end the index stays put, so further calls return -1 again.
    int next_byte() override { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : -1; }

  private:
    // The source owns its text, so an include can be read without depending on the string it was
    // made from.
    std::string text_;
    std::size_t at_ = 0;
};

// Include files come from a table; messages are collected; host names resolve through a table, and each
// lookup records how many servers it could ask.
class FakeHooks final : public ConfigHooks {
  public:
    // Maps an include name to the text of that file; a name not in the table counts as a file that
    // cannot be opened.
    std::map<std::string, std::string> files;
    std::map<std::string, std::uint32_t> hosts;
    // Messages are appended in the order shown, with nothing added between them, so tests can
    // compare line ends exactly.
    std::string shown;
    std::vector<int> lookups;
    // Every open makes a new source that starts at its first byte, so a file that includes itself
    // is read from the top at each level. A null result reports a missing file.
    ByteSource* open_include(std::string_view name) override {
        const auto found = files.find(std::string(name));
        if (found == files.end())
            return nullptr;
        // The vector holds pointers, not the sources themselves: a nested include may make it grow
        // while the reader still uses the outer source, whose address must not change.
        open_.push_back(std::make_unique<TextSource>(found->second));
        return open_.back().get();
    }
    // Nothing is freed here; the opened sources live until the hooks object is destroyed.
    void close_include(ByteSource*) override {}
    void show(std::string_view text) override { shown.append(text); }
    std::uint32_t resolve(std::string_view name, const ServerList& servers) override {
        // Recorded before the name is looked up, so a failed lookup leaves its entry too.
        lookups.push_back(servers.count);
        const auto found = hosts.find(std::string(name));
        // An unknown name gives 0, the same value as the address 0.0.0.0.
        return found == hosts.end() ? 0 : found->second;
    }

  private:
    std::vector<std::unique_ptr<TextSource>> open_;
};

constexpr std::uint32_t address(int a, int b, int c, int d) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(c) << 8 | static_cast<std::uint32_t>(d);
}

struct ReadCase {
    const char* name;
    std::string text;
    std::string shown;                                 // messages, exactly
    std::function<bool(const NetworkSettings&)> holds; // what the settings must show
};

// Copies only the entries in use; the array behind the list can be longer than its count, and
// comparing it whole would bring in unused slots.
std::vector<std::uint32_t> servers(const ServerList& list) {
    return {list.addresses.begin(), list.addresses.begin() + list.count};
}

TEST(ConfigReader, AppliesLinesByTheByteRules) {
    // PRINT shows how a line was parsed, since it gives back the stored value followed by LF and
    // CR. Rows with a null check are judged by their messages alone; the others must also show no
    // unexpected message.
    const std::vector<ReadCase> cases = {
        {"keyword case and blanks do not matter", " nameserver = 10.0.0.1\n", "",
         [](const NetworkSettings& s) { return servers(s.name_servers) == std::vector{address(10, 0, 0, 1)}; }},
        {"blanks outside quotes are dropped", "PRINT = Hello World\n", "HelloWorld\n\r", nullptr},
        {"quotes keep blanks and are not stored", "PRINT = \"Hello World\"\n", "Hello World\n\r", nullptr},
        {"quoted comment characters and = are stored", "print=\"a#b;c=d\"\n", "a#b;c=d\n\r", nullptr},
        {"later unquoted = are dropped", "PRINT=a=b==c\n", "abc\n\r", nullptr},
        {"a quote switch lasts to the line end only", "PRINT=\"a b\nPRINT=c d\n", "a b\n\rcd\n\r", nullptr},
        {"comment after a value", "SOCKDELAY=10 # ten seconds\n", "",
         [](const NetworkSettings& s) { return s.socket_delay_set && s.socket_delay == 10; }},
        {"commented-out line sets nothing", "; SOCKDELAY=10\n", "",
         [](const NetworkSettings& s) { return !s.socket_delay_set && s.socket_delay == 30; }},
        {"last line without a line end is not applied", "SOCKDELAY=7\nPRINT=lost", "",
         [](const NetworkSettings& s) { return s.socket_delay == 7; }},
        {"CR alone ends a line, CR LF makes an empty one", "PRINT=one\rPRINT=two\r\nPRINT=three\r\n",
         "one\n\rtwo\n\rthree\n\r", nullptr},
        {"line without = or without value does nothing", "PRINT\nPRINT=\n=x\n", "", nullptr},
        {"unknown keyword is ignored", "FROBNICATE=1\nPRINT=ok\n", "ok\n\r", nullptr},
        {"keyword given twice keeps the last value", "sockdelay=5\nSOCKDELAY=0\n", "",
         [](const NetworkSettings& s) { return s.socket_delay == 0; }},
        {"numbers: sign, stop at a non-digit, 16 bits", "MSS=+1400x\nINACTIVE=-1\nDOMAINTO=70000\nBOOTPTO=abc\n", "",
         [](const NetworkSettings& s) {
             // Numbers are kept in 16 bits without a sign: -1 becomes 65535 and 70000 becomes
             // 70000 - 65536 = 4464. "+1400x" stops at the x, and "abc" has no digits and gives 0.
             return s.mss == 1400 && s.inactive_timeout == 65535 && s.domain_timeout == 4464 && s.bootp_timeout == 0;
         }},
        {"parts are cut at 79 characters", "PRINT=" + std::string(100, 'p') + "\n", std::string(79, 'p') + "\n\r",
         nullptr},
        {"a keyword longer than 79 characters is cut and matches nothing", std::string(90, 'K') + "=1\n", "", nullptr},
        {"MY_IP address, MY_IP=dhcp and IP=Bootp", "MY_IP=192.168.0.7\n", "",
         [](const NetworkSettings& s) { return s.own_address == address(192, 168, 0, 7) && !s.own_address_by_bootp; }},
        {"MY_IP = dhcp selects BOOTP/DHCP", "MY_IP = dhcp\n", "",
         [](const NetworkSettings& s) { return s.own_address_by_bootp; }},
        {"IP=Bootp selects BOOTP/DHCP", "IP=Bootp\n", "",
         [](const NetworkSettings& s) { return s.own_address_by_bootp; }},
        {"bracketed address", "IP=[10.1.2.3]\n", "",
         [](const NetworkSettings& s) { return s.own_address == address(10, 1, 2, 3); }},
        {"name servers: duplicates, non-addresses and the eleventh are ignored",
         "NAMESERVER=1.1.1.1\nNAMESERVER=1.1.1.1\nNAMESERVER=300.1.1.1\nNAMESERVER=1.1.1.2\nNAMESERVER=1.1.1.3\n"
         "NAMESERVER=1.1.1.4\nNAMESERVER=1.1.1.5\nNAMESERVER=1.1.1.6\nNAMESERVER=1.1.1.7\nNAMESERVER=1.1.1.8\n"
         "NAMESERVER=1.1.1.9\nNAMESERVER=1.1.1.10\nNAMESERVER=1.1.1.11\n",
         "",
         [](const NetworkSettings& s) {
             return s.name_servers.count == 10 && s.name_servers.addresses[9] == address(1, 1, 1, 10);
         }},
        {"unresolvable address sets 0.0.0.0 for NETMASK", "NETMASK=nohost\n", "",
         [](const NetworkSettings& s) { return s.netmask == 0; }},
        {"host name keeps case and is cut to 50", "HOSTNAME=" + std::string(60, 'H') + "\nDOMAINSLIST=Example.ORG\n",
         "",
         [](const NetworkSettings& s) {
             // The name is read up to its NUL, so this also checks that the cut name of 50
             // characters is terminated.
             return std::string(s.host_name.data()) == std::string(50, 'H') &&
                    std::string(s.domain.data()) == "Example.ORG";
         }},
        {"DATATIMEOUT and MSS are recorded as set", "DATATIMEOUT=5\nMSS=1000\n", "",
         [](const NetworkSettings& s) { return s.data_timeout_set && s.data_timeout == 5 && s.mss_set; }},
        {"every other keyword is accepted",
         "COOKIE=2.2.2.2\nETHIP=00:11:22:aa:bb:cc,10.9.8.7\nBOOTP=3.3.3.3\n"
         "MULTIHOMES=2\nNETMASK=255.255.255.0\n",
         "",
         [](const NetworkSettings& s) {
             // The hardware address and the IP address share one value, split at the comma. Index
             // 3 is the "aa" part, which shows that lower-case hex digits are read.
             return servers(s.cookie_servers) == std::vector{address(2, 2, 2, 2)} && s.ethernet_entry_set &&
                    s.ethernet_address[3] == 0xAA && s.ethernet_own_address == address(10, 9, 8, 7) &&
                    s.bootp_server == address(3, 3, 3, 3) && s.multihomes == 2 && s.netmask == 0xFFFFFF00;
         }},
    };
    for (const ReadCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Settings, hooks and source are new for each row, so defaults such as the socket delay of
        // 30 show through and no row sees another's values.
        NetworkSettings settings;
        FakeHooks hooks;
        TextSource source(row.text);
        read_config(source, settings, hooks);
        EXPECT_EQ(hooks.shown, row.shown);
        // Calling an empty std::function throws, so rows without a settings check must be skipped
        // here.
        if (row.holds) {
            EXPECT_TRUE(row.holds(settings));
        }
    }
}

TEST(ConfigReader, GatewaysKeepDecreasingMaskOrder) {
    NetworkSettings settings;
    FakeHooks hooks;
    TextSource source("GATEWAY=10.0.0.254\n"
                      "GATEWAY=10.0.0.1,172.16.0.0\n"
                      "GATEWAY=10.0.0.2,192.168.1.0\n"
                      "GATEWAY=10.0.0.3,10.0.0.0\n"
                      "GATEWAY=10.0.0.4,172.17.0.0\n"
                      "GATEWAY=10.0.0.5,1.2.3.0,255.255.255.128\n"
                      "GATEWAY=router.example\n");
    read_config(source, settings, hooks);
    struct Expected {
        std::uint32_t router, network, mask;
    };
    // Six entries come from seven lines: router.example yields no address and adds no route.
    const std::vector<Expected> expected = {
        {address(10, 0, 0, 5), address(1, 2, 3, 0), 0xFFFFFF80},
        {address(10, 0, 0, 2), address(192, 168, 1, 0), 0xFFFFFF00},
        {address(10, 0, 0, 1), address(172, 16, 0, 0), 0xFFFFFE00},
        {address(10, 0, 0, 4), address(172, 17, 0, 0), 0xFFFFFE00},
        {address(10, 0, 0, 3), address(10, 0, 0, 0), 0xFF000000},
        {address(10, 0, 0, 254), 0, 0},
    };
    // A wrong count must end the test here, because the loop below compares entry by entry up to
    // the expected size.
    ASSERT_EQ(settings.gateway_count, static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(settings.gateways[i].router, expected[i].router);
        EXPECT_EQ(settings.gateways[i].network, expected[i].network);
        EXPECT_EQ(settings.gateways[i].mask, expected[i].mask);
    }
}

TEST(ConfigReader, IncludesReadInPlaceAndReportMissingFiles) {
    NetworkSettings settings;
    FakeHooks hooks;
    hooks.files["extra.cfg"] = "PRINT=inside\nSOCKDELAY=3\n";
    // Prints before it includes itself, so the number of "again" messages tells how many levels
    // were opened.
    hooks.files["self.cfg"] = "PRINT=again\nINCLUDE=self.cfg\n";
    // The included lines take effect between "before" and "after". A question mark before the name
    // silences the message about a missing file, so only the second attempt at missing.cfg is
    // reported.
    TextSource source("PRINT=before\n"
                      "INCLUDE=extra.cfg\n"
                      "PRINT=after\n"
                      "INCLUDE=?missing.cfg\n"
                      "INCLUDE=missing.cfg\n"
                      "INCLUDE=self.cfg\n");
    read_config(source, settings, hooks);
    std::string again;
    // The main text does not count as a level: self.cfg is opened as many times as the limit
    // allows, and the next attempt is reported like a file that cannot be opened.
    for (int i = 0; i < INCLUDE_DEPTH_LIMIT; ++i)
        again += "again\n\r";
    EXPECT_EQ(hooks.shown, "before\n\rinside\n\rafter\n\r\n\rUnable to open 'missing.cfg'\n\r" + again +
                               "\n\rUnable to open 'self.cfg'\n\r");
    // The value was set inside extra.cfg, so included lines write to the same settings as the main
    // text.
    EXPECT_EQ(settings.socket_delay, 3);
}

TEST(ConfigReader, HostNamesAskOnlyNameServersListedEarlier) {
    NetworkSettings settings;
    FakeHooks hooks;
    hooks.hosts["ns.example"] = address(10, 0, 0, 53);
    hooks.hosts["me.example"] = address(10, 0, 0, 9);
    // A name can be resolved only through servers already in the list: ns.example is asked with
    // one server known, then becomes the second, and the last line is asked with two.
    TextSource source("MY_IP=me.example\n"
                      "NAMESERVER=10.0.0.1\n"
                      "NAMESERVER=ns.example\n"
                      "IP=me.example\n");
    read_config(source, settings, hooks);
    EXPECT_EQ(hooks.lookups, (std::vector<int>{1, 2})); // the first MY_IP had no server to ask
    EXPECT_EQ(servers(settings.name_servers), (std::vector{address(10, 0, 0, 1), address(10, 0, 0, 53)}));
    // Comes from the last line, since the same name gave no lookup at the top of the text.
    EXPECT_EQ(settings.own_address, address(10, 0, 0, 9));
}

TEST(ConfigReader, DottedAddressForms) {
    struct Row {
        const char* text;
        bool valid;
        std::uint32_t value;
    };
    // The whole text must be four parts of 0 to 255, with optional brackets around them. Too few
    // or too many parts, trailing characters and a part of four digits such as "0001" are refused.
    const std::vector<Row> rows = {
        {"192.168.0.1", true, address(192, 168, 0, 1)},
        {"[1.2.3.4]", true, address(1, 2, 3, 4)},
        {"0.0.0.0", true, 0},
        {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},
        {"256.1.1.1", false, 0},
        {"1.2.3.4x", false, 0},
        {"host.example", false, 0},
        {"", false, 0},
        {"0001.2.3.4", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::uint32_t value = 0;
        EXPECT_EQ(parse_dotted_address(row.text, value), row.valid);
        // For a refused text only the return value is checked; what the output then holds is left
        // open.
        if (row.valid) {
            EXPECT_EQ(value, row.value);
        }
    }
}

} // namespace
