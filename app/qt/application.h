#pragma once

#include <string_view>

#include <QApplication>

#include "app/escaped_error.h"

namespace corvanel::qt {

// The application object. Whatever a handler throws stops here: it is shown
// in an error box and the event loop, with the clock's tick, carries on.
class Application final : public QApplication {
 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  app::EscapedError escaped_;
};

// The error box: titled with the application's title, the error icon, one OK.
void ShowErrorBox(std::string_view text);

}  // namespace corvanel::qt
