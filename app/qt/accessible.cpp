#include "app/qt/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/qt/watch_window.h"

namespace corvanel::qt {
namespace {

// fWatch: a frame, as a reader presents a window, named with its title. Its
// description is read, not announced: the toolkit's own would send a change
// every minute, which a reader speaks for the window in focus.
class AccessibleWindow final : public QAccessibleWidget {
 public:
  explicit AccessibleWindow(WatchWindow* window) : QAccessibleWidget(window, QAccessible::Window) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Description) return Window()->TimeDescription();
    return QAccessibleWidget::text(t);
  }

  int childCount() const override { return static_cast<int>(Window()->AccessibleParts().size()); }

  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> parts = Window()->AccessibleParts();
    return index >= 0 && index < parts.size() ? QAccessible::queryAccessibleInterface(parts[index]) : nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    return static_cast<int>(Window()->AccessibleParts().indexOf(qobject_cast<QWidget*>(child->object())));
  }

  // Later parts lie above earlier ones: the link over the watch.
  QAccessibleInterface* childAt(int x, int y) const override {
    const QList<QWidget*> parts = Window()->AccessibleParts();
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(*part);
      if (iface != nullptr && iface->rect().contains(x, y)) return iface;
    }
    return nullptr;
  }

 private:
  WatchWindow* Window() const { return static_cast<WatchWindow*>(widget()); }
};

// The watch area: an image, named with the time to the minute. Label1 lies
// over it but is listed with the window, where it comes and goes.
class AccessibleWatch final : public QAccessibleWidget {
 public:
  explicit AccessibleWatch(WatchView* view) : QAccessibleWidget(view, QAccessible::Graphic) {}

  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

// Label1: a link named with its text, whose one action is a click.
class AccessibleLink final : public QAccessibleWidget {
 public:
  explicit AccessibleLink(LinkLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return Label()->text();
    return QAccessibleWidget::text(t);
  }

  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget()->window()); }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.linked = true;
    return s;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) Label()->Follow();
  }

 private:
  LinkLabel* Label() const { return static_cast<LinkLabel*>(widget()); }
};

QAccessibleInterface* ClockParts(const QString&, QObject* object) {
  if (auto* window = dynamic_cast<WatchWindow*>(object)) return new AccessibleWindow(window);
  if (auto* view = dynamic_cast<WatchView*>(object)) return new AccessibleWatch(view);
  if (auto* label = dynamic_cast<LinkLabel*>(object)) return new AccessibleLink(label);
  return nullptr;
}

}  // namespace

void InstallAccessibleObjects() { QAccessible::installFactory(&ClockParts); }

}  // namespace corvanel::qt
