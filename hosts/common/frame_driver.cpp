#include "hosts/common/frame_driver.h"

#include <GL/gl.h>

#include <cstdio>

#include "hosts/common/quit_request.h"

void SendEngineInfo(const FrameDriver& driver, int width, int height, uintptr_t window) {
  driver.Api->SetEngineInfo(0, 0, 0, width, height, 0, 0, window, 0);
}

bool RunSetupTurn(FrameDriver* driver) {
  driver->SetupDone = driver->Api->SetupStuff() != 0;
  driver->Quit = QuitRequested();
  return !driver->Quit;
}

bool RunFrame(FrameDriver* driver, double step) {
  if (driver->Stats.Frames == 0) driver->LoopStart = WallClockSeconds();
  double start = ThreadCpuSeconds();
  driver->Api->UpdateStuff(step);
  double cpu = ThreadCpuSeconds() - start;
  driver->Quit = QuitRequested();
  if (driver->Quit) return false;
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  start = ThreadCpuSeconds();
  driver->Api->DrawStuff();
  cpu += ThreadCpuSeconds() - start;
  RecordFrame(&driver->Stats, cpu * 1000.0);
  driver->Stats.WallSeconds = WallClockSeconds() - driver->LoopStart;
  driver->Quit = QuitRequested();
  return !driver->Quit;
}

int FinishRun(FrameDriver* driver) {
  driver->Api->EndStuff();
  printf("%s\n", FormatSummary(driver->Stats).c_str());
  fflush(stdout);
  return QuitRequested() ? QuitExitCode() : 0;
}
