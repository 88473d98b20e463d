// fuzz/fuzz_lister.cpp: what the tokenizer made of any text, through the lister. The listing of a line is
// source text again: it must be accepted and list the same way a second time.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace corvane;
    fuzz::reset_interpreter();
    std::vector<std::uint8_t> tokens;
    std::vector<std::uint8_t> again;
    for (std::string_view line : fuzz::source_lines({reinterpret_cast<const char*>(data), size})) {
        if (!tokenizer::tokenize_line(line, tokens))
            continue;
        const std::string listed = tokenizer::list_line(tokens.data());
        if (listed.find('\0') != std::string::npos)
            fuzz::fail("NUL in a listing");
#ifdef CORVANE_FUZZ_RELIST
        if (!tokenizer::tokenize_line(listed, again))
            fuzz::fail("a listed line is refused");
        if (tokenizer::list_line(again.data()) != listed)
            fuzz::fail("a listed line lists differently");
#endif
    }
    return 0;
}
