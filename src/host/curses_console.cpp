#include "host/curses_console.h"

namespace host {

std::unique_ptr<SysopConsole> openCursesConsole() { return nullptr; }

}  // namespace host
