// The yardstick of the start-up benchmark: a bare Qt Widgets program that opens one empty
// dialog of the application's window size. With VELOTRIX_EXIT_AFTER_FIRST_PAINT set it ends
// as soon as the dialog has been painted, as the application does under the same setting.
#include "platform/FirstPaintExit.h"

#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const velotrix::FirstPaintExit benchmarkExit;
    QDialog dialog;
    dialog.resize(480, 640 + 48);
    return dialog.exec();
}
