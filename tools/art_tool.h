#pragma once

// What the artwork generators share: Qt without a display, their usage
// errors, files written whole or not at all, and the dial's angles.

#include <QGuiApplication>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace corvanel::art {

// Qt with no display, so none can change the result; only its errors
// reach stderr, named for `tool`. Keep it while drawing.
std::unique_ptr<QGuiApplication> StartQt(const char* tool, char* programName);

// "TOOL: WHAT; USAGE" on stderr; returns 2, the exit code for wrong usage.
int UsageError(const char* tool, const char* usage, const std::string& what);

// Writes `bytes` through a temporary file, so a failure leaves no partial
// output; false, with the reason on stderr, when it cannot.
bool WriteWhole(const char* tool, const QString& path, std::span<const uint8_t> bytes);

// Angles as on a dial: 0 at 12 o'clock, growing clockwise, in degrees.
QPointF OnDial(QPointF centre, double degrees, double radius);

}  // namespace corvanel::art
