#include "support/host_services/battery.h"

#include <gio/gio.h>

#include "platform/posix/desktop/bus_step.h"

namespace {

// The whole question, connection included: a bus that accepts the
// connection and then says nothing must not hold the caller.
constexpr gint64 AnswerTimeoutUs = G_USEC_PER_SEC / 2;
// After cancelling, how long the operation has to call back.
constexpr gint64 CancelGraceUs = G_USEC_PER_SEC / 10;

void OnConnected(GObject*, GAsyncResult* result, gpointer data) {
  auto* step = static_cast<BusStep*>(data);
  step->Bus = g_dbus_connection_new_for_address_finish(result, nullptr);
  FinishBusStep(step);
}

// A connection of its own to the system bus (not GLib's shared one, which
// waits without a bound), or null.
GDBusConnection* ConnectSystemBus(gint64 deadline) {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  if (!address) return nullptr;
  GCancellable* cancel = g_cancellable_new();
  auto* step = new BusStep;
  g_dbus_connection_new_for_address(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancel, OnConnected, step);
  g_free(address);
  return AwaitBusStep(step, cancel, deadline, CancelGraceUs).Bus;
}

// The OnBattery property's value, or null.
GVariant* AskOnBattery(GDBusConnection* bus, gint64 deadline) {
  const gint64 leftMs = (deadline - g_get_monotonic_time()) / 1000;
  if (leftMs <= 0) return nullptr;
  GCancellable* cancel = g_cancellable_new();
  auto* step = new BusStep;
  // No auto-start: a UPower that is not running has nothing to say.
  g_dbus_connection_call(
      bus, "org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.DBus.Properties",
      "Get", g_variant_new("(ss)", "org.freedesktop.UPower", "OnBattery"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<gint>(leftMs), cancel, OnBusCallDone, step);
  return AwaitBusStep(step, cancel, deadline, CancelGraceUs).Reply;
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
  if (GDBusConnection* bus = ConnectSystemBus(deadline)) {
    if (GVariant* reply = AskOnBattery(bus, deadline)) {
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
