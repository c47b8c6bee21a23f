#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>

namespace corvanel::qt {

// Qt 6.4's AT-SPI bridge reads a second argument of every
// org.freedesktop.DBus.Properties call; GetAll has one, so an assistive tool
// that asks for all of an object's properties at once crashes the program.
// The guard stands in front of the bridge on the accessibility bus: a GetAll
// gets a "not supported" error and every other call goes on to the bridge,
// where Get answers property by property. It takes its place each time the
// bridge comes up.
class AtSpiGuard final : public QObject, public QAccessible::ActivationObserver {
 public:
  explicit AtSpiGuard(QObject* parent);
  ~AtSpiGuard() override;

  AtSpiGuard(const AtSpiGuard&) = delete;
  AtSpiGuard& operator=(const AtSpiGuard&) = delete;

  void accessibilityActiveChanged(bool active) override;

 private:
  void Install();

  // The filter in front of the bridge now, if any.
  QPointer<QObject> filter_;
};

}  // namespace corvanel::qt
