#include "app/qt/atspi_guard.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>

namespace corvanel::qt {
namespace {

// Where the bridge serves every accessible object, on the connection it
// names "a11y".
const QString kBusName = QStringLiteral("a11y");
const QString kObjectsPath = QStringLiteral("/org/a11y/atspi/accessible");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

class PropertiesFilter final : public QDBusVirtualObject {
 public:
  PropertiesFilter(QDBusVirtualObject* bridge, QObject* parent) : QDBusVirtualObject(parent), bridge_(bridge) {}

  QString introspect(const QString& path) const override {
    return bridge_ != nullptr ? bridge_->introspect(path) : QString();
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() == kProperties && message.arguments().size() < 2) {
      connection.send(message.createErrorReply(
          QDBusError::NotSupported, QStringLiteral("Ask for one property at a time with Get.")));
      return true;
    }
    return bridge_ != nullptr && bridge_->handleMessage(message, connection);
  }

 private:
  // The bridge owns its adaptor and may drop it when accessibility goes off.
  QPointer<QDBusVirtualObject> bridge_;
};

}  // namespace

AtSpiGuard::AtSpiGuard(QObject* parent) : QObject(parent) {
  QAccessible::installActivationObserver(this);
  if (QAccessible::isActive()) Install();
}

AtSpiGuard::~AtSpiGuard() { QAccessible::removeActivationObserver(this); }

void AtSpiGuard::accessibilityActiveChanged(bool active) {
  // The bridge turns accessibility on first and registers its adaptor
  // right after, in the same call: the guard steps in once that is done.
  if (active) QTimer::singleShot(0, this, [this] { Install(); });
}

void AtSpiGuard::Install() {
  QDBusConnection bus(kBusName);
  if (!bus.isConnected()) return;
  auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(kObjectsPath));
  if (bridge == nullptr || bridge == filter_) return;
  bus.unregisterObject(kObjectsPath);
  auto* filter = new PropertiesFilter(bridge, this);
  if (!bus.registerVirtualObject(kObjectsPath, filter, QDBusConnection::SubPath)) {
    // Someone else took the path: give it back to the bridge.
    delete filter;
    bus.registerVirtualObject(kObjectsPath, bridge, QDBusConnection::SubPath);
    return;
  }
  filter_ = filter;
}

}  // namespace corvanel::qt
