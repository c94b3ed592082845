#pragma once

// Names, paths, errors and limits of the automation interfaces on the session bus. The
// introspection files in resources/dbus document each interface; BusInterfaces reads them.

#include <cstddef>

namespace korvel::dbus {

// Interfaces (the 1 is the version: a change that breaks a caller gets a new name).
inline constexpr const char *kTeacherInterface = "org.korvel.Teacher1";
inline constexpr const char *kTeacherServerInterface = "org.korvel.TeacherServer1";
inline constexpr const char *kTeacherAgentInterface = "org.korvel.TeacherAgent1";
inline constexpr const char *kMonitorInterface = "org.korvel.Monitor1";
inline constexpr const char *kHostInterface = "org.korvel.Host1";
inline constexpr const char *kHostContextInterface = "org.korvel.HostContext1";
inline constexpr const char *kAgentContextInterface = "org.korvel.AgentContext1";
inline constexpr const char *kCommonDataInterface = "org.korvel.CommonData1";
inline constexpr const char *kCallbackInterface = "org.korvel.TeacherCallback1";
inline constexpr const char *kContextServerInterface = "org.korvel.ContextServer1";
inline constexpr const char *kPropertiesInterface = "org.freedesktop.DBus.Properties";
inline constexpr const char *kIntrospectableInterface = "org.freedesktop.DBus.Introspectable";

// Objects of the teach server's process.
inline constexpr const char *kTeacherPath = "/org/korvel/Teacher1";
inline constexpr const char *kTeacherServerPath = "/org/korvel/TeacherServer1";
inline constexpr const char *kTeacherAgentsPath = "/org/korvel/Teacher1/Agents";
inline constexpr const char *kMonitorsPath = "/org/korvel/Teacher1/Monitors";
// Objects of the host's process.
inline constexpr const char *kHostPath = "/org/korvel/Host1";
inline constexpr const char *kHostContextPath = "/org/korvel/Host1/Context";
inline constexpr const char *kHostAgentsPath = "/org/korvel/Host1/Agents";
inline constexpr const char *kCommonDataPath = "/org/korvel/Host1/CommonData";
inline constexpr const char *kCallbackPath = "/org/korvel/Host1/Callback";
inline constexpr const char *kContextServerPath = "/org/korvel/Host1/ContextServer";
// The root every object of ours lives below.
inline constexpr const char *kRootPath = "/org/korvel";

// The well-known name a teach server takes when it is free (watchers find it there).
inline constexpr const char *kTeacherBusName = "org.korvel.Teacher1";
// The name korvel-simhost takes unless told otherwise.
inline constexpr const char *kSimHostBusName = "org.korvel.SimHost";

// Errors.
inline constexpr const char *kNumberedError = "org.korvel.Error.Numbered";
inline constexpr const char *kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";
inline constexpr const char *kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr const char *kLimitsExceeded = "org.freedesktop.DBus.Error.LimitsExceeded";
inline constexpr const char *kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
inline constexpr const char *kUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
inline constexpr const char *kUnknownProperty = "org.freedesktop.DBus.Error.UnknownProperty";
inline constexpr const char *kPropertyReadOnly = "org.freedesktop.DBus.Error.PropertyReadOnly";

// Bounds of what one call may carry.
inline constexpr std::size_t kMaxTextBytes = 256 * 1024;
inline constexpr std::size_t kMaxElements = 65536;
inline constexpr int kMaxDepth = 8;

} // namespace korvel::dbus
