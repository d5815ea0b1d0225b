#pragma once

class QApplication;

// What the program sets on the application object before creating its window: its name, Qt's own
// texts in French, no settings files for Qt, and installed faces standing in for the fonts the layout
// names, the light colours the layout was designed with.
void setUpApplication(QApplication& application);

// The layout's colours are the light ones it was designed with: a grey face and black text. Under a dark
// desktop style the page's text would be stamped near-white on the white page and the palette's black
// fragments hidden on a dark face, so there Qt's own style and its light palette take the desktop style's
// place (a dark style's buttons would not be readable with light colours). A light desktop stays as it is.
void keepLightColours();
