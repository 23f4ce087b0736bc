// The floor that Qt itself sets for start-up: one empty Qt 6 Widgets window
// of the note pad's default client size, nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal"));
  window.resize(320, 160);
  window.show();
  return app.exec();
}
