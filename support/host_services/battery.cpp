#include "support/host_services/battery.h"

#include <gio/gio.h>

namespace {

// The whole question, connection included: a bus that accepts the
// connection and then says nothing must not hold the caller.
constexpr gint64 AnswerTimeoutUs = G_USEC_PER_SEC / 2;
// After cancelling, how long the operation has to call back.
constexpr gint64 CancelGraceUs = G_USEC_PER_SEC / 10;

// What an asynchronous step gives back. On the heap: a step given up on may
// call back later, and then frees it (one that never does, on a bus that
// never answers, keeps this small record).
struct Pending {
  bool Done = false;
  bool Abandoned = false;
  GDBusConnection* Bus = nullptr;
  GVariant* Reply = nullptr;
};

void Finish(Pending* pending) {
  pending->Done = true;
  if (!pending->Abandoned) return;
  if (pending->Bus) g_object_unref(pending->Bus);
  if (pending->Reply) g_variant_unref(pending->Reply);
  delete pending;
}

void OnConnected(GObject*, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  pending->Bus = g_dbus_connection_new_for_address_finish(result, nullptr);
  Finish(pending);
}

void OnReply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  pending->Reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  Finish(pending);
}

// Runs context until the step is done or the deadline passes; then cancels
// it and gives it a moment to call back. What it gave back moves to the
// caller; a step that never called back is abandoned.
Pending Await(GMainContext* context, Pending* pending, GCancellable* cancel, gint64 deadline) {
  gint64 giveUp = 0;
  while (!pending->Done) {
    const gint64 now = g_get_monotonic_time();
    if (giveUp == 0 && now >= deadline) {
      g_cancellable_cancel(cancel);
      giveUp = now + CancelGraceUs;
    }
    if (giveUp != 0 && now >= giveUp) break;
    if (!g_main_context_iteration(context, FALSE)) g_usleep(2 * 1000);
  }
  Pending result;
  if (pending->Done) {
    result = *pending;
    delete pending;
  } else {
    pending->Abandoned = true;
  }
  return result;
}

// A connection of its own to the system bus (not GLib's shared one, which
// waits without a bound), or null.
GDBusConnection* ConnectSystemBus(GMainContext* context, gint64 deadline) {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  if (!address) return nullptr;
  GCancellable* cancel = g_cancellable_new();
  auto* pending = new Pending;
  g_dbus_connection_new_for_address(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancel, OnConnected, pending);
  g_free(address);
  GDBusConnection* bus = Await(context, pending, cancel, deadline).Bus;
  g_object_unref(cancel);
  return bus;
}

// The OnBattery property's value, or null.
GVariant* AskOnBattery(GDBusConnection* bus, GMainContext* context, gint64 deadline) {
  const gint64 leftMs = (deadline - g_get_monotonic_time()) / 1000;
  if (leftMs <= 0) return nullptr;
  GCancellable* cancel = g_cancellable_new();
  auto* pending = new Pending;
  // No auto-start: a UPower that is not running has nothing to say.
  g_dbus_connection_call(
      bus, "org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.DBus.Properties",
      "Get", g_variant_new("(ss)", "org.freedesktop.UPower", "OnBattery"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<gint>(leftMs), cancel, OnReply, pending);
  GVariant* reply = Await(context, pending, cancel, deadline).Reply;
  g_object_unref(cancel);
  return reply;
}

bool OnBatteryIn(GVariant* reply) {
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  const bool onBattery =
      g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  g_variant_unref(value);
  return onBattery;
}

}  // namespace

bool RunningOnBattery() {
  const gint64 deadline = g_get_monotonic_time() + AnswerTimeoutUs;
  // A context of its own: nothing else of the caller's runs meanwhile.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  bool onBattery = false;
  if (GDBusConnection* bus = ConnectSystemBus(context, deadline)) {
    if (GVariant* reply = AskOnBattery(bus, context, deadline)) {
      onBattery = OnBatteryIn(reply);
      g_variant_unref(reply);
    }
    g_dbus_connection_close(bus, nullptr, nullptr, nullptr);
    g_object_unref(bus);
  }
  // What the closing left to do runs before the context goes.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return onBattery;
}
