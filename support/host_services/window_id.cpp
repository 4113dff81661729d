/*
 * Hands the parsing to the backend's own window id reader.
 */
#include "support/host_services/window_id.h"

#include "platform/posix/x11/xscreensaver_env.h"

bool ParseWindowId(const char* text, unsigned long* id) { return ParseXWindowId(text, id); }
