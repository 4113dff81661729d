// The preview command; returns the process exit code.
#pragma once

int RunPreview(int argc, char** argv);
