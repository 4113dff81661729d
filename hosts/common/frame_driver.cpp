/*
 * Drives the module through its table of exports, keeping the quit flag, the statistics and the
 * loop's start in the caller's FrameDriver. A host repeats RunSetupTurn until SetupDone is set,
 * then RunFrame until it returns false, and ends with FinishRun. QuitRequested is called without a
 * null check, so it must be set before the first turn.
 */
#include "hosts/common/frame_driver.h"

#include <cstdio>

namespace {

// Both clocks are needed; a host that gives only one is treated as untimed.
bool Timed(const FrameDriver& driver) {
  return driver.Hooks.ThreadCpuSeconds && driver.Hooks.WallClockSeconds;
}

double CpuNow(const FrameDriver& driver) {
  return Timed(driver) ? driver.Hooks.ThreadCpuSeconds() : 0.0;
}

bool CheckQuit(FrameDriver* driver) {
  driver->Quit = driver->Hooks.QuitRequested();
  return !driver->Quit;
}

}  // namespace

void SendEngineInfo(const FrameDriver& driver, int width, int height, uintptr_t window) {
  driver.Api->SetEngineInfo(0, 0, 0, width, height, 0, 0, window, 0);
}

bool RunSetupTurn(FrameDriver* driver) {
  driver->SetupDone = driver->Api->SetupStuff() != 0;
  return CheckQuit(driver);
}

bool RunFrame(FrameDriver* driver, double step) {
  const bool timed = Timed(*driver);
  // Taken while no frame has been counted, so set-up time stays out of the frame rate.
  if (timed && driver->Stats.Frames == 0) driver->LoopStart = driver->Hooks.WallClockSeconds();
  double start = CpuNow(*driver);
  driver->Api->UpdateStuff(step);
  double cpu = CpuNow(*driver) - start;
  // A quit during UpdateStuff leaves before anything is drawn or recorded, so that frame is not
  // counted.
  if (!CheckQuit(driver)) return false;
  driver->Hooks.ClearFrame();
  start = CpuNow(*driver);
  driver->Api->DrawStuff();
  // Adding two separate spans leaves the CPU time of ClearFrame out of the figure.
  cpu += CpuNow(*driver) - start;
  if (timed) {
    RecordFrame(&driver->Stats, cpu * 1000.0);
    driver->Stats.WallSeconds = driver->Hooks.WallClockSeconds() - driver->LoopStart;
  } else {
    ++driver->Stats.Frames;  // no times to keep
  }
  return CheckQuit(driver);
}

int FinishRun(FrameDriver* driver) {
  driver->Api->EndStuff();
  if (Timed(*driver)) {
    printf("%s\n", FormatSummary(driver->Stats).c_str());
    fflush(stdout);
  }
  // Asks the hook again instead of reading driver->Quit, so a quit requested during EndStuff still
  // sets the exit code.
  return driver->Hooks.QuitRequested() ? driver->Hooks.QuitExitCode() : 0;
}
