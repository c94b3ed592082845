#pragma once

#include <QString>

#include <string>

namespace korvel::dbus {

// The one-time token with which a teach server proves to a host that the host let it in: the
// host hands it to the teach server it starts (in the environment variable KORVEL_HOST_TOKEN),
// or, when it waits for a teach server started by hand, leaves it in a file only our user can
// read. A token is good for one attach.

inline constexpr const char *kHostTokenVariable = "KORVEL_HOST_TOKEN";

// 32 hexadecimal digits from the system's random source; "" when there is none.
QString NewHostToken();

// "$XDG_RUNTIME_DIR/korvel/host-<busName>-<hash of the session bus address>.token" (the
// runtime folder Qt picks when the variable is unset).
QString HostTokenFile(const QString &busName);

// Writes the token into the file (mode 0600, in a folder made 0700, never through a link).
// False with the reason when it cannot.
bool WriteHostToken(const QString &file, const QString &token, std::string &error);

// The token for attaching to `busName`: the environment variable when it is set, else the
// host's token file when it is a regular file of our user; "" when there is none.
QString HostTokenFor(const QString &busName);

// Compares two tokens in a time that does not depend on where they differ.
bool SameToken(const QString &a, const QString &b);

} // namespace korvel::dbus
