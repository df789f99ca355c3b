// The D-Bus session bus as the D-Bus library looks for it: the address in
// DBUS_SESSION_BUS_ADDRESS, else the socket "bus" in XDG_RUNTIME_DIR, else
// a bus that "dbus-launch --autolaunch" starts (the program looked for in
// the library's own folder, then along PATH). When none of them can give a
// bus, every connection attempt still forks the whole process only to find
// dbus-launch missing. Qt's accessibility bridge makes one such attempt while
// the main window is built: the IDE waits for the fork, and its UI thread
// then takes a copy-on-write fault on every page it writes.
#pragma once

// Where the D-Bus library runs dbus-launch from before it searches PATH.
inline constexpr char kSessionBusLauncher[] = "/usr/bin/dbus-launch";

// Whether no session bus can be had: DBUS_SESSION_BUS_ADDRESS unset, no
// "bus" in XDG_RUNTIME_DIR, and no dbus-launch at `launcher` or along PATH
// (the C library's default search path when PATH is unset).
bool gSessionBusIsUnreachable(const char* launcher = kSessionBusLauncher);

// When no session bus can be had, sets DBUS_SESSION_BUS_ADDRESS to
// "disabled:" (an address that never connects), so that a connection
// attempt fails at once; true when it did. Changes the environment (child
// processes inherit it: they could not have had a bus either): call before
// any thread starts.
bool gDisableUnreachableSessionBus(const char* launcher = kSessionBusLauncher);
