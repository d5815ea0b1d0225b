#pragma once

class QApplication;

// What the program sets on the application object before creating its window: its name, Qt's own
// texts in French, no settings files for Qt, and installed faces standing in for the fonts the layout
// names.
void setUpApplication(QApplication& application);
