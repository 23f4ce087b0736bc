// What assistive technology (screen readers, over AT-SPI) learns about our
// own controls, as it does about the platform's: the window is a frame named
// by its title, the tab strip a page-tab list with one page tab per tab, a
// switch a toggle button with its on/off state.
#pragma once

class TTabControl;

// Makes our controls describe themselves; once per program, before the first window.
void InstallAccessibility();

// Tell assistive technology what changed in a tab strip.
void NotifyTabSelection(TTabControl* tabs, int previous, int current);
void NotifyTabCount(TTabControl* tabs, int previousCount);
