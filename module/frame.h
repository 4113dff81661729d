// The staged set-up, the frame and teardown behind SetupStuff, UpdateStuff,
// DrawStuff and EndStuff. State is process-wide; set-up runs once per load.
#ifndef GOSSAMIRE_MODULE_FRAME_H
#define GOSSAMIRE_MODULE_FRAME_H

#include <cstdint>

extern int32_t SetupStage;
extern bool SetupDone;
extern double LastStep;
extern int32_t GrabDelay;

// Runs the next set-up stage and returns SetupDone.
bool RunSetupStage();
// Stores the time step for the next frame.
void RecordTimeStep(double step);
// Draws one frame.
void DrawFrame();
// Releases what set-up created.
void TearDown();

#endif
