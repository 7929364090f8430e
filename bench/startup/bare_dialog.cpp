// The yardstick of the start-up benchmark: a bare Qt Widgets program that opens one dialog of
// the application's window size with one text label, so that it sets up a font as every
// screen of the application does. With VELOTRIX_EXIT_AFTER_FIRST_PAINT set it ends as soon as
// the dialog has been painted, as the application does under the same setting.
#include "platform/FirstPaintExit.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const velotrix::FirstPaintExit benchmarkExit;
    QDialog dialog;
    dialog.resize(480, 640 + 48);
    QLabel label(QStringLiteral("VELOTRIX V3.1"), &dialog);
    label.setGeometry(0, 0, 480, 40);
    return dialog.exec();
}
