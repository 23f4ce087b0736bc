// What assistive technology (screen readers, over AT-SPI) learns about our
// own controls, as it does about the platform's: the window is a frame named
// by its title, the tab strip a page-tab list with one page tab per tab, a
// switch a check box with its on/off state, and a panel's controls come in
// the order they lie on the screen.
#pragma once

class QString;
class QWidget;

// Makes our controls describe themselves and tells assistive technology what
// changes in a tab strip; once per program, from its entry, before the first
// window.
void InstallAccessibility();

// Names a control for assistive technology. When the control has the focus,
// the new name is also spoken, once the running handler has finished: the
// screen reader hears the control as newly focused under that name.
void SetSpokenName(QWidget* widget, const QString& name);

// Shows the control's tooltip while the keyboard (Tab) has put the focus on
// it, as hovering does for the mouse.
void ShowToolTipOnTabFocus(QWidget* widget);
