// fuzz/fuzz_tokenizer.cpp: any line of text through the line tokenizer; accepted lines must give sound token
// strings.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace corvane;
    fuzz::reset_interpreter();
    std::vector<std::uint8_t> tokens;
    for (std::string_view line : fuzz::source_lines({reinterpret_cast<const char*>(data), size})) {
        bool table_full = false;
        if (tokenizer::tokenize_line(line, tokens, &table_full))
            fuzz::check_token_string(tokens);
    }
    return 0;
}
