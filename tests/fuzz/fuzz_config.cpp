// fuzz/fuzz_config.cpp: any bytes as the network configuration file, with every "INCLUDE" reading the same
// bytes again, so that nested files are read too.
#include "net/config_reader.h"

#include <string_view>

namespace {

using namespace corvane::net;

// Each byte goes through unsigned char, so 0xFF comes out as 255 and cannot be taken for the -1
// that marks the end.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    int next_byte() override {
        return position_ < bytes_.size() ? static_cast<unsigned char>(bytes_[position_++]) : -1;
    }

  private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

class Hooks final : public ConfigHooks {
  public:
    explicit Hooks(std::string_view bytes) : bytes_(bytes) {}
    ByteSource* open_include(std::string_view name) override {
        // Every include reads the whole input again: a budget keeps many "INCLUDE" lines from multiplying.
        if (name.empty() || open_ >= INCLUDE_DEPTH_LIMIT + 2 || opened_ >= 64)
            return nullptr;
        // close_include lowers open_ again, but opened_ only grows, so one input gets at most 64
        // includes however they nest.
        ++open_;
        ++opened_;
        return new MemorySource(bytes_);
    }
    void close_include(ByteSource* source) override {
        --open_;
        // The cast holds because open_include creates nothing but MemorySource objects.
        delete static_cast<MemorySource*>(source);
    }
    void show(std::string_view text) override { shown_ += text.size(); }
    std::uint32_t resolve(std::string_view name, const ServerList& servers) override {
        // Checks the list at the moment of the call, while check sees only the final settings.
        if (servers.count < 0 || servers.count > SERVER_LIMIT)
            __builtin_trap();
        // Only the name's length decides, so inputs can reach both results without a real lookup.
        return name.size() == 4 ? 0x0A000001 : 0;
    }

  private:
    std::string_view bytes_;
    int open_ = 0;
    int opened_ = 0;
    std::size_t shown_ = 0;
};

// A last byte of 0 means that a text filling its whole array still ends inside it.
void check(const NetworkSettings& settings) {
    if (settings.gateway_count < 0 || settings.gateway_count > GATEWAY_LIMIT || settings.name_servers.count < 0 ||
        settings.name_servers.count > SERVER_LIMIT || settings.cookie_servers.count < 0 ||
        settings.cookie_servers.count > SERVER_LIMIT || settings.domain.back() != 0 || settings.host_name.back() != 0)
        __builtin_trap();
}

} // namespace

// Source, hooks and settings are made anew for each input, so the include budget starts full and a
// crash can be repeated from its input alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MemorySource source(bytes);
    Hooks hooks(bytes);
    NetworkSettings settings;
    read_config(source, settings, hooks);
    check(settings);
    return 0;
}
