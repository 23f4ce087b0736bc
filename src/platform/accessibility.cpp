/*
 * Describes the tab strip, its tabs, switch panels and forms to Qt's accessibility layer. Factory
 * chooses the interface for a widget; the strip's interface then creates those of its tabs on
 * demand and remembers their ids by tab index. Actions requested from outside are queued to the
 * event loop, not run within the call. The two notify functions report changes after the strip has
 * made them, and the count notification also discards interfaces of removed tabs.
 */
#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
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

  // Checked afresh at each use, because tabs can go while a client still holds this interface:
  // with three tabs left, index 3 is invalid. The guarded pointer turns null when the strip is
  // destroyed.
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
    // Only the corner is mapped to screen coordinates; the size is the same in both systems.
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
    // Keyboard focus belongs to the strip as a whole, so the selected tab is the one that reports
    // it.
    s.focused = s.selected && tabs_->hasFocus();
    s.invisible = !tabs_->isVisible();
    s.disabled = !tabs_->isEnabled();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // The cast to the action base matters: with two base classes its address differs from that of
    // this object, and the caller gets only a void pointer.
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name != pressAction() || !isValid()) return;
    // Later, from the event loop: the change runs a handler that may open a
    // box, which must not happen inside the assistive technology's call.
    QPointer<TTabControl> tabs = tabs_;
    // Copied instead of capturing this, since the interface may be deleted before the queued call
    // runs.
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
    // Tab interfaces have no QObject whose end would remove them, so the strip has to delete them
    // by id.
    for (QAccessible::Id id : tabIds_) QAccessible::deleteAccessibleInterface(id);
  }

  // Tabs are numbered before the widget's real children: with three tabs, children 0 to 2 are tabs
  // and child 3 is the first real one.
  int childCount() const override { return Tabs()->Tabs.Count() + QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override {
    const int count = Tabs()->Tabs.Count();
    if (index < 0) return nullptr;
    if (index >= count) return QAccessibleWidget::child(index - count);
    return Tab(index);
  }
  // The inverse of child(). Only tabs that already have an interface are searched, as no other
  // could have been passed in. The loop is bounded by both counts because the id list may be
  // shorter or longer than the strip's current tabs.
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < tabIds_.size() && static_cast<int>(i) < Tabs()->Tabs.Count(); ++i)
      if (QAccessible::accessibleInterface(tabIds_[i]) == child) return static_cast<int>(i);
    const int page = QAccessibleWidget::indexOfChild(child);
    return page < 0 ? -1 : page + Tabs()->Tabs.Count();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint local = Tabs()->mapFromGlobal(QPoint(x, y));
    const int tab = Tabs()->TabAt(local);
    // Tabs are drawn by the strip and are not widgets, so they are tested before the base class
    // looks for a child widget.
    if (tab >= 0) return Tab(tab);
    return QAccessibleWidget::childAt(x, y);
  }

  // Drops the tabs past count, which no longer exist.
  void Forget(int count) {
    // Removes from the end, so each remaining id still sits at its tab's index. With five ids and
    // a count of 3, the interfaces for 4 and then 3 go.
    while (static_cast<int>(tabIds_.size()) > count) {
      // Announced before deletion, because the event needs an interface that still exists.
      QAccessibleEvent event(QAccessible::accessibleInterface(tabIds_.back()), QAccessible::ObjectDestroyed);
      QAccessible::updateAccessibility(&event);
      QAccessible::deleteAccessibleInterface(tabIds_.back());
      tabIds_.pop_back();
    }
  }

 private:
  TTabControl* Tabs() const { return static_cast<TTabControl*>(widget()); }
  QAccessibleInterface* Tab(int index) const {
    // Fills every gap up to the index, so position and tab index stay equal: asking for tab 4
    // first creates 0 to 4.
    while (static_cast<int>(tabIds_.size()) <= index) {
      auto* tab = new TabAccessible(Tabs(), static_cast<int>(tabIds_.size()));
      tabIds_.push_back(QAccessible::registerAccessibleInterface(tab));
    }
    return QAccessible::accessibleInterface(tabIds_[index]);
  }
  // Mutable because const queries such as child() create the entries.
  mutable std::vector<QAccessible::Id> tabIds_;
};

// A panel that acts as a switch: a toggle button named by its caption.
// Qt has no toggle-button role of its own; a checkable button is one.
class SwitchAccessible : public QAccessibleWidget {
 public:
  explicit SwitchAccessible(TPanel* panel) : QAccessibleWidget(panel, QAccessible::Button) {}

  QString text(QAccessible::Text t) const override {
    // An accessible name set on the panel takes precedence over its caption.
    if (t == QAccessible::Name && Panel()->accessibleName().isEmpty()) return Panel()->Caption();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = Panel()->SwitchOn();
    s.pressed = Panel()->SwitchOn();
    return s;
  }
  QStringList actionNames() const override { return {toggleAction()}; }
  void doAction(const QString& name) override {
    // The press action is accepted too, although only toggle is listed.
    if (name != toggleAction() && name != pressAction()) return;
    QPointer<TPanel> panel = Panel();
    QMetaObject::invokeMethod(
        panel.data(),
        [panel] {
          // Goes through Dispatch, so a failing handler ends in the error box and not in the event
          // loop.
          if (panel && panel->OnClick) TApplication::Dispatch(panel->OnClick);
        },
        Qt::QueuedConnection);
  }

 private:
  TPanel* Panel() const { return static_cast<TPanel*>(widget()); }
};

// Qt calls this with the object's class name and then with those of its base classes until an
// interface comes back. Null therefore means that the search goes on, ending in Qt's own
// description of the widget.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("TTabControl"))
    if (auto* tabs = qobject_cast<TTabControl*>(object)) return new TabListAccessible(tabs);
  if (className != QLatin1String("QWidget")) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  // Qt keeps the interface it receives, so whether a panel counts as a switch is settled at the
  // first query.
  if (auto* panel = dynamic_cast<TPanel*>(widget); panel && panel->ActsAsSwitch()) return new SwitchAccessible(panel);
  // A window of its own: a frame, named by its title.
  if (dynamic_cast<TForm*>(widget)) return new QAccessibleWidget(widget, QAccessible::Window);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

// Call this after the strip's selection has changed: the event names only which state flag
// changed, and the listener reads the new value from the tab's state().
void NotifyTabSelection(TTabControl* tabs, int previous, int current) {
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(tabs);
  if (!list) return;
  QAccessible::State selected;
  selected.selected = true;
  for (int index : {previous, current}) {
    // Either index may be out of range, such as -1 for no selection or a previous tab since
    // removed.
    if (index < 0 || index >= tabs->Tabs.Count()) continue;
    if (QAccessibleInterface* tab = list->child(index)) {
      QAccessibleStateChangeEvent event(tab, selected);
      QAccessible::updateAccessibility(&event);
    }
  }
  if (current >= 0 && current < tabs->Tabs.Count()) {
    QAccessibleEvent event(list->child(current), QAccessible::Selection);
    QAccessible::updateAccessibility(&event);
  }
}

void NotifyTabCount(TTabControl* tabs, int previousCount) {
  if (!QAccessible::isActive()) return;
  // The cast relies on Factory giving every TTabControl a TabListAccessible.
  auto* list = static_cast<TabListAccessible*>(QAccessible::queryAccessibleInterface(tabs));
  if (!list) return;
  const int count = tabs->Tabs.Count();
  // Growing from 2 to 4 announces tabs 2 and 3; when the count shrinks the loop does nothing and
  // Forget does the work.
  for (int i = previousCount; i < count; ++i) {
    QAccessibleEvent event(list->child(i), QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&event);
  }
  list->Forget(count);
}
