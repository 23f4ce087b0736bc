#include "TDialogs.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include "TApplication.h"

void TFileDialog::SetInitialDir(const QString& dir) {
  initialDir_ = dir;
  if (initialDir_.size() > 1 && initialDir_.endsWith(QLatin1Char('/'))) initialDir_.chop(1);
}

QList<TFileDialog::FilterEntry> TFileDialog::FilterEntries() const {
  QList<FilterEntry> entries;
  const QStringList parts = Filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) entries.append({parts[i], parts[i + 1]});
  return entries;
}

QString TFileDialog::WithDefaultExt(const QString& name) const {
  if (name.isEmpty() || DefaultExt.isEmpty()) return name;
  const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
  const QString last = name.mid(slash + 1);
  if (last.isEmpty() || last.contains(QLatin1Char('.'))) return name;
  return name + QLatin1Char('.') + DefaultExt;
}

bool TFileDialog::Run(const std::function<bool()>& run) {
  TApplication::ModalScope modal;
  if (modal.Cancelled()) return false;
  const QString fileName = FileName;
  const int filterIndex = FilterIndex;
  if (run() && !modal.Cancelled()) return true;
  // A cancelled run leaves what the last confirmed one chose.
  FileName = fileName;
  FilterIndex = filterIndex;
  return false;
}

bool TOpenDialog::Execute() {
  if (!Run([this] { return TApplication::Dialogs().ExecuteOpen(*this); })) return false;
  // A file without extension that exists was picked, not typed: it is read as it is.
  if (!QFileInfo(FileName).isFile()) FileName = WithDefaultExt(FileName);
  return true;
}

bool TSaveDialog::Execute() {
  if (!Run([this] { return TApplication::Dialogs().ExecuteSave(*this); })) return false;
  FileName = WithDefaultExt(FileName);
  return true;
}

TFontDialog::TFontDialog() {
  Font.SetName(QStringLiteral("MS Sans Serif"));
  Font.SetHeight(-11);
}

bool TFontDialog::Execute() {
  ColorChanged = false;
  TApplication::ModalScope modal;
  if (modal.Cancelled()) return false;
  return TApplication::Dialogs().ExecuteFont(*this) && !modal.Cancelled();
}

namespace {

bool RunFileDialog(TFileDialog& dialog, QFileDialog::AcceptMode mode) {
  QFileDialog box;
  box.setAcceptMode(mode);
  box.setFileMode(QFileDialog::AnyFile);  // one file, which need not exist
  box.setOption(QFileDialog::DontConfirmOverwrite, true);
  box.setOption(QFileDialog::HideNameFilterDetails, true);
  // "*.*" means every file where it comes from; on Linux that is "*".
  QStringList filters;
  QStringList names;
  for (const auto& entry : dialog.FilterEntries()) {
    QString pattern = entry.pattern;
    pattern.replace(QLatin1String("*.*"), QLatin1String("*"));
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << QStringLiteral("%1 (%2)").arg(entry.name, pattern);
    names << entry.name;
  }
  box.setNameFilters(filters);
  if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size()) box.selectNameFilter(filters[dialog.FilterIndex - 1]);
  if (!dialog.InitialDir().isEmpty()) box.setDirectory(dialog.InitialDir());
  if (!dialog.FileName.isEmpty()) box.selectFile(dialog.FileName);
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
  dialog.FileName = box.selectedFiles().constFirst();
  // With the details hidden, Qt's widget dialog reports the entry as shown
  // (the name alone); a native one may report the whole filter.
  const QString chosen = box.selectedNameFilter();
  for (qsizetype i = 0; i < filters.size(); ++i)
    if (chosen == filters[i] || chosen == names[i]) dialog.FilterIndex = static_cast<int>(i) + 1;
  return true;
}

}  // namespace

bool DialogSeam::ExecuteOpen(TOpenDialog& dialog) { return RunFileDialog(dialog, QFileDialog::AcceptOpen); }
bool DialogSeam::ExecuteSave(TSaveDialog& dialog) { return RunFileDialog(dialog, QFileDialog::AcceptSave); }

bool DialogSeam::ExecuteFont(TFontDialog& dialog) {
  QFontDialog box;
  // Qt's own dialog, so that the colour can join its buttons.
  box.setOption(QFontDialog::DontUseNativeDialog);
  // The dialog lists real faces: show the one the name resolves to ("arial"
  // is drawn in its metric twin) and sizes it can offer. What the user leaves
  // untouched keeps the name and height it had, 0 and below included.
  QFont start = dialog.Font.ToQFont();
  const QString shownFamily = QFontInfo(start).family();
  const int shownSize = std::clamp(dialog.Font.Size(), 1, 512);
  start.setFamily(shownFamily);
  start.setPointSize(shownSize);
  box.setCurrentFont(start);
  // Qt's font dialog has no colour; it is offered beside OK and Cancel.
  QColor colour = dialog.Font.ToQColor();
  bool colourChanged = false;
  if (auto* buttons = box.findChild<QDialogButtonBox*>()) {
    auto* colourButton = buttons->addButton(QFontDialog::tr("&Color..."), QDialogButtonBox::ActionRole);
    auto showColour = [colourButton, &colour] {
      QPixmap swatch(12, 12);
      swatch.fill(colour);
      colourButton->setIcon(QIcon(swatch));
    };
    showColour();
    QObject::connect(colourButton, &QPushButton::clicked, &box, [&box, &colour, &colourChanged, showColour] {
      const QColor picked = QColorDialog::getColor(colour, &box);
      if (picked.isValid() && picked != colour) {
        colour = picked;
        colourChanged = true;
        showColour();
      }
    });
  }
  if (box.exec() != QDialog::Accepted) return false;
  const QFont chosen = box.selectedFont();
  if (chosen.family() != shownFamily) dialog.Font.SetName(chosen.family());
  const int chosenSize = qRound(chosen.pointSizeF());
  if (chosenSize != shownSize) dialog.Font.SetSize(chosenSize);
  dialog.Font.SetStyle(StylesOf(chosen));
  if (colourChanged) {
    dialog.Font.SetColor(RgbColor(colour.red(), colour.green(), colour.blue()));
    dialog.ColorChanged = true;
  }
  return true;
}
