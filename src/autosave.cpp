/*
 * Edits to the document start two single-shot timers, and whichever fires first stops both and
 * queues one store for when the application is idle.
 */
#include "autosave.h"

#include <QTextDocument>
#include <utility>

#include "TApplication.h"

Autosave::Autosave(QObject* parent, QTextDocument* document, std::function<void()> store)
    : QObject(parent), document_(document), store_(std::move(store)) {
  for (QTimer* timer : {&pause_, &deadline_}) {
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5 % late
    connect(timer, &QTimer::timeout, this, [this] { Due(); });
  }
  pause_.setInterval(kAutosavePause);
  deadline_.setInterval(kAutosaveDeadline);
  connect(document_, &QTextDocument::contentsChanged, this, [this] { Edited(); });
}

void Autosave::Edited() {
  if (!document_->isModified()) return;
  pause_.start();
  // Left running by later edits: typing without a 500 ms pause still makes a store due 1500 ms
  // after the first.
  if (!deadline_.isActive()) deadline_.start();
}

void Autosave::Due() {
  Stop();
  // One queued call is enough, and the flag drops before store_ so a new one can queue.
  if (waiting_) return;
  waiting_ = true;
  TApplication::WhenIdle(this, [this] {
    waiting_ = false;
    store_();
  });
}

void Autosave::Stop() {
  pause_.stop();
  deadline_.stop();
}

void Autosave::Retry() { deadline_.start(); }
