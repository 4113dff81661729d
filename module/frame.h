// The staged set-up, the frame and teardown behind SetupStuff, UpdateStuff,
// DrawStuff and EndStuff. State is process-wide; set-up runs once per load.
#ifndef GOSSAMIRE_MODULE_FRAME_H
#define GOSSAMIRE_MODULE_FRAME_H

#include <cstdint>
#include <memory>

struct SettingsRecord;
struct Swarm;
struct SwarmOptions;

extern int32_t SetupStage;
extern bool SetupDone;
extern double LastStep;
extern int32_t GrabDelay;
extern std::unique_ptr<Swarm> TheSwarm;  // the butterflies, from set-up stage 3 to teardown

// The swarm's options from the settings record (counts and size as the scene
// uses them), with the GL's texture maker. Points into settings.
SwarmOptions SwarmOptionsFrom(const SettingsRecord& settings);

// Set-up stage 3: creates TheSwarm and initialises it from the settings;
// "Unable to allocate memory!" when either fails.
void SetupButterflies();

// Runs the next set-up stage and returns SetupDone.
bool RunSetupStage();
// Stores the time step for the next frame.
void RecordTimeStep(double step);
// Draws one frame.
void DrawFrame();
// Releases what set-up created.
void TearDown();

#endif
