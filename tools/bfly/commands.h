// The tool's commands; each returns the process exit code.
#pragma once

int RunInfo(int argc, char** argv);
int RunPack(int argc, char** argv);
int RunUnpack(int argc, char** argv);
int RunPreview(int argc, char** argv);
int RunMake(int argc, char** argv);
