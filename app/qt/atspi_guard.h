#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>

namespace corvanel::qt {

// Qt 6.4's AT-SPI bridge crashes on a Properties.GetAll, which lacks the
// second argument it reads. In front of the bridge, each time it comes up,
// this guard refuses GetAll; Get still answers property by property.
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
