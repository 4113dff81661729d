// One asynchronous D-Bus step (a connection, a method call) awaited on the
// thread's default main context within a bound: a bus or a peer that
// accepts and then says nothing must not hold the caller. A step given up
// on may still call back later, so it lives on the heap and frees itself
// then; one that never calls back keeps its small record.
#ifndef GOSSAMIRE_PLATFORM_POSIX_DESKTOP_BUS_STEP_H
#define GOSSAMIRE_PLATFORM_POSIX_DESKTOP_BUS_STEP_H

#include <gio/gio.h>

struct BusStep {
  bool Done = false;
  bool Abandoned = false;
  GVariant* Reply = nullptr;       // a method call's reply, null on failure
  GDBusConnection* Bus = nullptr;  // a connection, null on failure
};

// Ends a step from its callback; frees it when it was given up on.
void FinishBusStep(BusStep* step);
// g_dbus_connection_call's callback, with a BusStep as its data.
void OnBusCallDone(GObject* source, GAsyncResult* result, gpointer step);

// Runs the thread's default context until the step is done, or until the
// deadline (monotonic µs) passes or the host is stopping: then cancels it
// and runs on for graceUs while it calls back. What it gave back moves to
// the caller; a step that never called back is abandoned. Takes cancel's
// reference.
BusStep AwaitBusStep(BusStep* step, GCancellable* cancel, gint64 deadline, gint64 graceUs);

#endif
