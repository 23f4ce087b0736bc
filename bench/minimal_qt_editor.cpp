// A bare Qt 6 Widgets editor: one plain-text editor of the note pad's
// default client size holding a text read from the file given, nothing else.
// What a note pad costs at the least on top of the empty window.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QPlainTextEdit editor;
  editor.setWindowTitle(QStringLiteral("Minimal editor"));
  editor.setLineWrapMode(QPlainTextEdit::WidgetWidth);
  if (argc > 1) {
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (file.open(QIODevice::ReadOnly)) editor.setPlainText(QString::fromUtf8(file.readAll()));
  }
  editor.resize(320, 160);
  editor.show();
  return app.exec();
}
