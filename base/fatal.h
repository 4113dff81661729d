#ifndef GOSSAMIRE_BASE_FATAL_H
#define GOSSAMIRE_BASE_FATAL_H

// Shows the text in a box captioned "Error!" with no owner window, then asks
// the host to quit with exit code 0. Returns 0. The operation that calls it
// returns false afterwards.
int ShowFatalError(const char* text);

#endif
