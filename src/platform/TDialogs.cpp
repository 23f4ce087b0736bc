/*
 * Runs the file and font dialogs behind the dialog seam and turns their results into the program's
 * own values. Execute goes through TApplication::Dialogs(), so a scripted seam can answer in place
 * of the Qt boxes built below. The dialog object carries data both ways: its fields preset the
 * box, and a confirmed box writes the choice back. After a confirmed file dialog, Execute adds the
 * default extension, whichever seam answered.
 */
#include "TDialogs.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "TApplication.h"

// Drops one trailing slash, but a lone "/" stays, since cutting it would leave no folder.
void TFileDialog::SetInitialDir(const QString& dir) {
  initialDir_ = dir;
  if (initialDir_.size() > 1 && initialDir_.endsWith(QLatin1Char('/'))) initialDir_.chop(1);
}

// Reads name and pattern in turn: "Text|*.txt|All|*.*" gives two entries. A last name without a
// pattern is dropped.
QList<TFileDialog::FilterEntry> TFileDialog::FilterEntries() const {
  QList<FilterEntry> entries;
  const QStringList parts = Filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) entries.append({parts[i], parts[i + 1]});
  return entries;
}

// Looks for a dot only after the last slash: with "txt", "/a.b/note" becomes "/a.b/note.txt",
// while "note." and ".note" stay as they are.
QString TFileDialog::WithDefaultExt(const QString& name) const {
  if (name.isEmpty() || DefaultExt.isEmpty()) return name;
  const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
  const QString last = name.mid(slash + 1);
  if (last.isEmpty() || last.contains(QLatin1Char('.'))) return name;
  return name + QLatin1Char('.') + DefaultExt;
}

bool TOpenDialog::Execute() {
  if (!TApplication::Dialogs().ExecuteOpen(*this)) return false;
  FileName = WithDefaultExt(FileName);
  return true;
}

bool TSaveDialog::Execute() {
  if (!TApplication::Dialogs().ExecuteSave(*this)) return false;
  FileName = WithDefaultExt(FileName);
  return true;
}

TFontDialog::TFontDialog() {
  Font.SetName(QStringLiteral("MS Sans Serif"));
  Font.SetHeight(-11);
}

bool TFontDialog::Execute() {
  // Cleared first, so a pick from an earlier run is not reported again after a cancel.
  ColorChanged = false;
  return TApplication::Dialogs().ExecuteFont(*this);
}

namespace {

bool RunFileDialog(TFileDialog& dialog, QFileDialog::AcceptMode mode) {
  QFileDialog box;
  box.setAcceptMode(mode);
  box.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::AnyFile : QFileDialog::AnyFile);
  // The name is not final here: Execute may still add an extension.
  box.setOption(QFileDialog::DontConfirmOverwrite, true);
  box.setOption(QFileDialog::HideNameFilterDetails, true);
  // "*.*" means every file where it comes from; on Linux that is "*".
  QStringList filters;
  for (const auto& entry : dialog.FilterEntries()) {
    QString pattern = entry.pattern;
    pattern.replace(QLatin1String("*.*"), QLatin1String("*"));
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt separates patterns by spaces: "*.txt;*.*" ends up as "*.txt *".
    filters << QStringLiteral("%1 (%2)").arg(entry.name, pattern);
  }
  box.setNameFilters(filters);
  // FilterIndex counts from 1; a value out of range leaves Qt's own selection.
  if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size()) box.selectNameFilter(filters[dialog.FilterIndex - 1]);
  if (!dialog.InitialDir().isEmpty()) box.setDirectory(dialog.InitialDir());
  if (!dialog.FileName.isEmpty()) box.selectFile(dialog.FileName);
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
  dialog.FileName = box.selectedFiles().constFirst();
  dialog.FilterIndex = static_cast<int>(filters.indexOf(box.selectedNameFilter())) + 1;
  if (dialog.FilterIndex < 1) dialog.FilterIndex = 1;
  return true;
}

}  // namespace

bool DialogSeam::ExecuteOpen(TOpenDialog& dialog) { return RunFileDialog(dialog, QFileDialog::AcceptOpen); }
bool DialogSeam::ExecuteSave(TSaveDialog& dialog) { return RunFileDialog(dialog, QFileDialog::AcceptSave); }

bool DialogSeam::ExecuteFont(TFontDialog& dialog) {
  // Qt's font dialog has no colour; it is offered beside it, as the effects group does.
  QDialog box;
  box.setWindowTitle(QFontDialog::tr("Select Font"));
  auto* layout = new QVBoxLayout(&box);
  auto* fonts = new QFontDialog(&box);
  // As a plain widget the font dialog sits in the layout instead of opening its own window.
  fonts->setWindowFlags(Qt::Widget);
  fonts->setOption(QFontDialog::NoButtons, true);
  QFont start = dialog.Font.ToQFont();
  // Qt refuses point sizes of zero or less.
  start.setPointSizeF(std::max(1, dialog.Font.Size()));
  fonts->setCurrentFont(start);
  layout->addWidget(fonts);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
  auto* colourButton = buttons->addButton(QFontDialog::tr("&Color..."), QDialogButtonBox::ActionRole);
  layout->addWidget(buttons);
  QColor colour = dialog.Font.ToQColor();
  bool colourChanged = false;
  QObject::connect(colourButton, &QPushButton::clicked, &box, [&] {
    const QColor picked = QColorDialog::getColor(colour, &box);
    // A cancelled colour dialog returns an invalid colour.
    if (picked.isValid() && picked != colour) {
      colour = picked;
      colourChanged = true;
    }
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  // Font is written only below, so a cancel leaves it untouched.
  if (box.exec() != QDialog::Accepted) return false;
  const QFont chosen = fonts->currentFont();
  TFontStyles style = 0;
  // Weights between normal and bold count as bold too.
  if (chosen.weight() > QFont::Normal) style |= fsBold;
  if (chosen.italic()) style |= fsItalic;
  if (chosen.underline()) style |= fsUnderline;
  if (chosen.strikeOut()) style |= fsStrikeOut;
  dialog.Font.SetName(chosen.family());
  dialog.Font.SetSize(qRound(chosen.pointSizeF()));
  dialog.Font.SetStyle(style);
  if (colourChanged) {
    // Red is the lowest byte: red 255, green 128, blue 0 gives 255 + 32768 = 33023.
    dialog.Font.SetColor(static_cast<std::int32_t>(colour.red() | (colour.green() << 8) | (colour.blue() << 16)));
    dialog.ColorChanged = true;
  }
  return true;
}
