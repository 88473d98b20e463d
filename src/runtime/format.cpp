// runtime/format.cpp: TAB expansion of print texts.
#include "runtime/format.h"

namespace corvane::runtime {

namespace {
// The work text of expand_tabs; kept so that it is allocated once.
std::string tab_work;
} // namespace

void expand_tabs(std::string& text) {
    if (text.find('\t') == std::string::npos)
        return;
    tab_work.clear();
    for (const char c : text) {
        if (c == '\t') {
            while (tab_work.size() % 4 != 0)
                tab_work.push_back(' ');
        } else {
            tab_work.push_back(c);
        }
    }
    text.swap(tab_work);
}

} // namespace corvane::runtime
