/*
 * The GIO callback and the waiting loop share one heap step, and whichever is done with it last
 * frees it.
 */
#include "platform/posix/desktop/bus_step.h"

#include "platform/posix/system/host_hooks.h"

void FinishBusStep(BusStep* step) {
  step->Done = true;
  if (!step->Abandoned) return;
  if (step->Reply) g_variant_unref(step->Reply);
  if (step->Bus) g_object_unref(step->Bus);
  delete step;
}

void OnBusCallDone(GObject* source, GAsyncResult* result, gpointer data) {
  auto* step = static_cast<BusStep*>(data);
  step->Reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  FinishBusStep(step);
}

BusStep AwaitBusStep(BusStep* step, GCancellable* cancel, gint64 deadline, gint64 graceUs) {
  GMainContext* context = g_main_context_get_thread_default();
  gint64 giveUp = 0;
  while (!step->Done) {
    const gint64 now = g_get_monotonic_time();
    // A nonzero giveUp also marks the cancel as sent, so the grace period starts only once.
    if (giveUp == 0 && (HostInterrupted() || now >= deadline)) {
      g_cancellable_cancel(cancel);
      giveUp = now + graceUs;
    }
    if (giveUp != 0 && now >= giveUp) break;
    // Blocking here would miss the deadline or a host stop while no event arrives.
    if (!g_main_context_iteration(context, FALSE)) g_usleep(2 * 1000);
  }
  BusStep result;
  if (step->Done) {
    // The plain copy carries the references over; BusStep has no destructor, so the delete
    // releases none.
    result = *step;
    delete step;
  } else {
    step->Abandoned = true;
  }
  g_object_unref(cancel);
  return result;
}
