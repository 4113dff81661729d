// Whether the machine runs on its battery, as UPower tells it on the system
// bus: a saver that draws while unseen can then draw less often.
#ifndef GOSSAMIRE_SUPPORT_HOST_SERVICES_BATTERY_H
#define GOSSAMIRE_SUPPORT_HOST_SERVICES_BATTERY_H

// UPower's OnBattery. False when there is no system bus, no UPower on it,
// or any error, and when no answer comes within half a second: a machine
// without a battery draws as it always has.
bool RunningOnBattery();

#endif
