#pragma once

namespace korvel {

// Registers every component the teach server and its window create by ProgID: the server's own
// (teacher, task agent), the monitor, the report engine, the part display, the scanner and the
// project store. What korvel-teacher registers at its start.
void RegisterTeachComponents();

} // namespace korvel
