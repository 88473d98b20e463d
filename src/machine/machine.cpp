// machine/machine.cpp: the machine's state.
#include "machine/machine.h"

namespace corvane::machine {

Machine state;

} // namespace corvane::machine
