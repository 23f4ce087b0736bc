#include "sheet_watch.h"

#include <QAccessible>
#include <QEvent>
#include <QFileInfo>

namespace {
// inotify reports every write of a file being written; the check comes once
// the writer has been quiet this long.
constexpr int kSettleMs = 150;
constexpr int kNoticeMs = 30000;
}  // namespace

ShownSheetWatch::ShownSheetWatch(QObject* parent, std::function<void()> changed)
    : QObject(parent), changed_(std::move(changed)) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, [this] {
    Rearm();
    changed_();
  });
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Changed(); });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Changed(); });
}

void ShownSheetWatch::Watch(const std::string& path) {
  const QString file = QString::fromStdString(path);
  if (file == file_) return;
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  file_ = file;
  const QString folder = file.isEmpty() ? QString() : QFileInfo(file).path();
  if (folder != folder_) {
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    folder_ = folder;
  }
  Rearm();
}

void ShownSheetWatch::Changed() {
  // A file replaced by a rename is a new file: the watch follows the name.
  Rearm();
  settle_.start();
}

void ShownSheetWatch::Rearm() {
  // The folder tells of the file's creation, rename and deletion; the file
  // itself of writes in place.
  if (!folder_.isEmpty() && watcher_.directories().isEmpty()) watcher_.addPath(folder_);
  // Re-added every time: after a rename over it, the old watch follows the old file.
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!file_.isEmpty() && QFileInfo::exists(file_)) watcher_.addPath(file_);
}

StoreMark::StoreMark(QWidget* parent) : QLabel(parent) {
  setMargin(1);
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
  hide();
  noticeTime_.setSingleShot(true);
  noticeTime_.setInterval(kNoticeMs);
  connect(&noticeTime_, &QTimer::timeout, this, [this] {
    if (!notSaved_) hide();
  });
  parent->installEventFilter(this);
}

void StoreMark::ShowNotSaved(int sheet, const QString& reason) {
  notSaved_ = true;
  const QString shortText = QStringLiteral("Sheet %1 not saved").arg(sheet);
  QString full = shortText + QStringLiteral(": ");
  full += reason.isEmpty() ? QStringLiteral("its file cannot be written") : reason;
  full += QStringLiteral(". Trying again.");
  Present(shortText, full, true);
}

void StoreMark::ClearNotSaved() {
  if (!notSaved_) return;
  notSaved_ = false;
  hide();
  setAccessibleName(QString());
}

void StoreMark::ShowNotice(const QString& shortText, const QString& fullText) {
  if (notSaved_) return;
  Present(shortText, fullText, false);
  noticeTime_.start();
}

void StoreMark::Present(const QString& shortText, const QString& fullText, bool warning) {
  // White on dark red reads at a glance in light and dark schemes alike; a
  // notice takes the scheme's own selection colours.
  setStyleSheet(warning ? QStringLiteral("QLabel { background: #a01010; color: white; padding: 0 3px; }")
                        : QStringLiteral("QLabel { background: palette(highlight); color: palette(highlighted-text);"
                                         " padding: 0 3px; }"));
  setFont(parentWidget()->font());  // the tabs' lettering, whatever size the user chose
  setText(shortText);
  setToolTip(fullText);
  const bool changed = accessibleName() != fullText;
  setAccessibleName(fullText);
  Place();
  show();
  raise();
  if (changed) {
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
}

void StoreMark::Place() {
  adjustSize();
  const QWidget* p = parentWidget();
  move(std::max(0, p->width() - width() - 2), 1);
}

bool StoreMark::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) Place();
  return QLabel::eventFilter(watched, event);
}
