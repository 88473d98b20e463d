// Included first in every file of the web build. The C library there (musl) declares stdout constant, where the
// GNU C library lets a program put standard output on a stream of its own (the file channels do, so that a
// signal cannot cut a write short). A page sends no signals: standard output stays the C library's own, and
// an assignment to it changes nothing, so that printf and fwrite(..., stdout) keep writing to one stream.
#pragma once
#ifdef __cplusplus
#include <cstdio>

struct CorvaneStandardOutput {
    operator std::FILE*() const { return stdout; }
    CorvaneStandardOutput& operator=(std::FILE*) { return *this; }
};
inline CorvaneStandardOutput corvane_standard_output;
#undef stdout
#define stdout (corvane_standard_output)
#endif
