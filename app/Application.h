#pragma once

class QApplication;

// What the program sets on the application object before creating its window: the title, Qt's own
// texts in French, and installed faces standing in for the fonts the layout names.
void setUpApplication(QApplication& application);
