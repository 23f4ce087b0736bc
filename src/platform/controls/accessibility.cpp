#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QToolTip>
#include <QVariant>
#include <algorithm>
#include <utility>
#include <vector>

#include "TApplication.h"
#include "TForm.h"
#include "TPanel.h"
#include "TTabControl.h"

namespace {

// One tab of a strip. It has no widget of its own: it is the strip's tab at
// an index, and stays valid while the strip has that many tabs.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TabAccessible(TTabControl* tabs, int index) : tabs_(tabs), index_(index) {}

  bool isValid() const override { return tabs_ && index_ < tabs_->Tabs.Count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return tabs_ ? tabs_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(tabs_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? tabs_->Tabs[index_] : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    return QRect(tabs_->mapToGlobal(tabs_->TabRect(index_).topLeft()), tabs_->TabRect(index_).size());
  }
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.selected = index_ == tabs_->TabIndex();
    s.focusable = true;
    s.focused = s.selected && tabs_->hasFocus();
    s.invisible = !tabs_->isVisible();
    s.disabled = !tabs_->isEnabled();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name != pressAction() || !isValid()) return;
    // Later, from the event loop: the change runs a handler that may open a
    // box, which must not happen inside the assistive technology's call.
    QPointer<TTabControl> tabs = tabs_;
    const int index = index_;
    QMetaObject::invokeMethod(
        tabs_.data(), [tabs, index] { if (tabs) tabs->UserSelectTab(index); }, Qt::QueuedConnection);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<TTabControl> tabs_;
  int index_;
};

// The strip: its tabs first, then its page (the editor).
class TabListAccessible : public QAccessibleWidget {
 public:
  explicit TabListAccessible(TTabControl* tabs) : QAccessibleWidget(tabs, QAccessible::PageTabList) {}
  ~TabListAccessible() override {
    for (QAccessible::Id id : tabIds_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return Tabs()->Tabs.Count() + QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override {
    const int count = Tabs()->Tabs.Count();
    if (index < 0) return nullptr;
    if (index >= count) return QAccessibleWidget::child(index - count);
    return Tab(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < tabIds_.size() && static_cast<int>(i) < Tabs()->Tabs.Count(); ++i)
      if (QAccessible::accessibleInterface(tabIds_[i]) == child) return static_cast<int>(i);
    const int page = QAccessibleWidget::indexOfChild(child);
    return page < 0 ? -1 : page + Tabs()->Tabs.Count();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint local = Tabs()->mapFromGlobal(QPoint(x, y));
    const int tab = Tabs()->TabAt(local);
    if (tab >= 0) return Tab(tab);
    return QAccessibleWidget::childAt(x, y);
  }

  // With the focus, the strip's focus is on its selected tab, as a screen
  // reader speaks it.
  QAccessibleInterface* focusChild() const override {
    const int index = Tabs()->TabIndex();
    if (Tabs()->hasFocus() && index >= 0 && index < Tabs()->Tabs.Count()) return Tab(index);
    return QAccessibleWidget::focusChild();
  }

  // Drops the tabs past count, which no longer exist.
  void Forget(int count) {
    while (static_cast<int>(tabIds_.size()) > count) {
      QAccessibleEvent event(QAccessible::accessibleInterface(tabIds_.back()), QAccessible::ObjectDestroyed);
      QAccessible::updateAccessibility(&event);
      QAccessible::deleteAccessibleInterface(tabIds_.back());
      tabIds_.pop_back();
    }
  }

 private:
  TTabControl* Tabs() const { return static_cast<TTabControl*>(widget()); }
  QAccessibleInterface* Tab(int index) const {
    while (static_cast<int>(tabIds_.size()) <= index) {
      auto* tab = new TabAccessible(Tabs(), static_cast<int>(tabIds_.size()));
      tabIds_.push_back(QAccessible::registerAccessibleInterface(tab));
    }
    return QAccessible::accessibleInterface(tabIds_[index]);
  }
  mutable std::vector<QAccessible::Id> tabIds_;
};

// A panel that acts as a switch: a check box named by its caption, as Qt
// makes a checkable push button. Screen readers speak a check box with its
// state and speak the state when it flips; a push button's state they skip.
class SwitchAccessible : public QAccessibleWidget {
 public:
  explicit SwitchAccessible(TPanel* panel) : QAccessibleWidget(panel, QAccessible::CheckBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && Panel()->accessibleName().isEmpty()) return Panel()->Caption();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = Panel()->SwitchOn();
    return s;
  }
  QStringList actionNames() const override { return {toggleAction()}; }
  void doAction(const QString& name) override {
    if (name != toggleAction() && name != pressAction()) return;
    QPointer<TPanel> panel = Panel();
    QMetaObject::invokeMethod(
        panel.data(),
        [panel] {
          if (panel && panel->OnClick) TApplication::Dispatch(panel->OnClick);
        },
        Qt::QueuedConnection);
  }

 private:
  TPanel* Panel() const { return static_cast<TPanel*>(widget()); }
};

// Any other panel lists its controls as they lie on the screen, row by row
// from the top and left to right in a row, not in the order they were made:
// a screen reader's review reads the tree.
class PanelAccessible : public QAccessibleWidget {
 public:
  explicit PanelAccessible(TPanel* panel) : QAccessibleWidget(panel) {}

  int childCount() const override { return static_cast<int>(Controls().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<QWidget*> controls = Controls();
    if (index < 0 || index >= static_cast<int>(controls.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(controls[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child || !child->object()) return -1;
    const std::vector<QWidget*> controls = Controls();
    const auto it = std::find(controls.begin(), controls.end(), child->object());
    return it == controls.end() ? -1 : static_cast<int>(it - controls.begin());
  }

 private:
  std::vector<QWidget*> Controls() const {
    std::vector<QWidget*> controls;
    for (QObject* object : widget()->children())
      if (auto* w = qobject_cast<QWidget*>(object); w && !w->isWindow()) controls.push_back(w);
    std::stable_sort(controls.begin(), controls.end(), [](const QWidget* a, const QWidget* b) {
      return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    return controls;
  }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("TTabControl"))
    if (auto* tabs = qobject_cast<TTabControl*>(object)) return new TabListAccessible(tabs);
  if (className != QLatin1String("QWidget")) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (auto* panel = dynamic_cast<TPanel*>(widget))
    return panel->ActsAsSwitch() ? static_cast<QAccessibleInterface*>(new SwitchAccessible(panel))
                                 : new PanelAccessible(panel);
  // A window of its own: a frame, named by its title.
  if (dynamic_cast<TForm*>(widget)) return new QAccessibleWidget(widget, QAccessible::Window);
  return nullptr;
}

// What changes in a tab strip, told to assistive technology.

// The strip has the focus: assistive technology hears its selected tab.
void NotifyTabFocus(TTabControl& tabs) {
  if (!QAccessible::isActive() || !tabs.hasFocus()) return;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&tabs);
  if (!list) return;
  if (QAccessibleInterface* tab = list->focusChild()) {
    QAccessibleEvent event(tab, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
  }
}

void NotifyTabSelection(TTabControl& tabs, int previous, int current) {
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&tabs);
  if (!list) return;
  QAccessible::State selected;
  selected.selected = true;
  for (int index : {previous, current}) {
    if (index < 0 || index >= tabs.Tabs.Count()) continue;
    if (QAccessibleInterface* tab = list->child(index)) {
      QAccessibleStateChangeEvent event(tab, selected);
      QAccessible::updateAccessibility(&event);
    }
  }
  if (current >= 0 && current < tabs.Tabs.Count()) {
    QAccessibleEvent event(list->child(current), QAccessible::Selection);
    QAccessible::updateAccessibility(&event);
  }
  NotifyTabFocus(tabs);
}

void NotifyTabCount(TTabControl& tabs, int previousCount) {
  if (!QAccessible::isActive()) return;
  auto* list = static_cast<TabListAccessible*>(QAccessible::queryAccessibleInterface(&tabs));
  if (!list) return;
  const int count = tabs.Tabs.Count();
  for (int i = previousCount; i < count; ++i) {
    QAccessibleEvent event(list->child(i), QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&event);
  }
  list->Forget(count);
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    TTabControl::SetListener({NotifyTabSelection, NotifyTabCount, NotifyTabFocus});
    return true;
  }();
  (void)installed;
}

void SetSpokenName(QWidget* widget, const QString& name) {
  if (widget->accessibleName() == name) return;
  widget->setAccessibleName(name);  // sends the name-change event
  if (!QAccessible::isActive() || !widget->hasFocus()) return;
  // Qt 6.4's name-change event reaches AT-SPI with the object where the new
  // name belongs, and Orca drops it. A focus event for a fresh accessible
  // object of the control is spoken with the name. Queued, so that it comes
  // after the rest of the handler (a new sheet's text, say), and once.
  static const char* const kQueued = "pindobleSpeakName";
  if (widget->property(kQueued).toBool()) return;
  widget->setProperty(kQueued, true);
  QPointer<QWidget> target = widget;
  QMetaObject::invokeMethod(
      widget,
      [target] {
        if (!target) return;
        target->setProperty(kQueued, false);
        if (!QAccessible::isActive() || !target->hasFocus()) return;
        if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(target.data()))
          QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
        QAccessibleEvent focus(target.data(), QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
      },
      Qt::QueuedConnection);
}

namespace {

class ToolTipOnTabFocus : public QObject {
 public:
  explicit ToolTipOnTabFocus(QObject* parent) : QObject(parent) {}

 protected:
  // Qt hides a tooltip at any key, the Tab's own release too: it shows once
  // the key that brought the focus is up.
  bool eventFilter(QObject* object, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        tabbedIn_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        break;
      }
      case QEvent::FocusOut: tabbedIn_ = false; break;
      case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (!tabbedIn_ || (key != Qt::Key_Tab && key != Qt::Key_Backtab)) break;
        tabbedIn_ = false;
        auto* widget = static_cast<QWidget*>(object);
        // Below the control, where hovering would put it, off its caption.
        if (!widget->toolTip().isEmpty())
          QToolTip::showText(widget->mapToGlobal(QPoint(0, widget->height())), widget->toolTip(), widget);
        break;
      }
      default: break;
    }
    return false;
  }

 private:
  bool tabbedIn_ = false;
};

}  // namespace

void ShowToolTipOnTabFocus(QWidget* widget) { widget->installEventFilter(new ToolTipOnTabFocus(widget)); }
