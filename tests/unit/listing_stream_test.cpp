// Unit tests of the lister's stream form, which the error report uses: the same text as list_line, also for
// listings longer than its buffer, whose pieces must join without a byte lost, doubled or spaced differently.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "program/tokenizer.h"
#include "program/variables.h"

namespace {

using namespace corvane::tokenizer;

std::string streamed(const std::uint8_t* tokens) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    write_line(tokens, file);
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    return text;
}

TEST(ListingStream, WritesWhatListLineGives) {
    // Lines whose listing ends near or across the buffer's size, or many times past it; the keywords' spaces
    // (written only after a byte that is not one) fall on every side of a piece's end.
    std::vector<std::string> sources = {"", "x = 5", "  loop: goto loop", "rem \tnote", "cls"};
    for (std::size_t terms : {120u, 126u, 127u, 128u, 129u, 130u, 255u, 256u, 700u}) {
        std::string source = std::string(terms % 7, ' ') + "lbl: if a then x = abs(y)";
        for (std::size_t i = 0; i < terms; ++i)
            source += i % 3 == 0 ? " + a" : i % 3 == 1 ? " * 12" : " - b$";
        sources.push_back(source);
    }
    sources.push_back("print \"" + std::string(1500, 'q') + "\"; a");
    for (const std::string& source : sources) {
        SCOPED_TRACE(source.substr(0, 60));
        corvane::variables::create_name_table();
        corvane::variables::reset_variable_table();
        std::vector<std::uint8_t> tokens;
        ASSERT_TRUE(tokenize_line(source, tokens));
        EXPECT_EQ(streamed(tokens.data()), list_line(tokens.data()));
    }
}

} // namespace
