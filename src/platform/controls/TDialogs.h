// Stand for the open, save and font dialogs: objects that keep their
// properties between runs and run through the application's dialog seam.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "TFont.h"

class TFileDialog {
 public:
  QString DefaultExt;
  // "name|pattern|name|pattern"
  QString Filter;
  int FilterIndex = 1;
  QString FileName;

  QString InitialDir() const { return initialDir_; }
  // Drops one final "/" unless it is the root itself.
  void SetInitialDir(const QString& dir);

  struct FilterEntry {
    QString name;
    QString pattern;
  };
  QList<FilterEntry> FilterEntries() const;

  // Appends "." and DefaultExt to a name whose last part has no extension.
  QString WithDefaultExt(const QString& name) const;

 protected:
  // Runs the dialog as a modal; false for Cancel, also when the program
  // cancelled it.
  bool Run(const std::function<bool()>& run);
  QString initialDir_;
};

class TOpenDialog : public TFileDialog {
 public:
  bool Execute();
};

class TSaveDialog : public TFileDialog {
 public:
  bool Execute();
};

class TFontDialog {
 public:
  TFontDialog();
  TFont Font;
  // Set by a confirmed run: whether the user picked another colour.
  bool ColorChanged = false;
  bool Execute();
};
