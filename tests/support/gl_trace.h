// A thin recording layer over the OpenGL and GLU calls the module makes.
// Linked into a test executable (with its symbols exported), its definitions
// take the place of libGL's for the module's code, record each call as text
// ("glEnable(GL_CULL_FACE)") and forward it to the real library.
#ifndef GOSSAMIRE_TESTS_GL_TRACE_H
#define GOSSAMIRE_TESTS_GL_TRACE_H

#include <string>
#include <vector>

void GlTraceClear();
const std::vector<std::string>& GlTraceCalls();
// Calls whose text starts with any of the prefixes, in order.
std::vector<std::string> GlTraceFiltered(const std::vector<std::string>& prefixes);
// True when any recorded call starts with the prefix.
bool GlTraceContains(const std::string& prefix);

#endif
