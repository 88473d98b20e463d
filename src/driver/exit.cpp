// driver/exit.cpp: the one way out of the process, with the clean-up every end of a run needs.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "console/console.h"
#include "driver/driver.h"
#include "exec/exec.h"
#include "net/net.h"

namespace corvane::driver {

std::string program_path;
std::vector<std::string> program_arguments;

void exit_program(int status) {
    static bool exiting = false;
    if (exiting) // a failure inside the clean-up itself: leave at once
        _exit(status);
    exiting = true;
    std::fflush(stdout);
    exec::close_all_channels();
    net::net_shutdown();
    console::console_restore();
    std::fflush(stdout);
    std::exit(status);
}

} // namespace corvane::driver
