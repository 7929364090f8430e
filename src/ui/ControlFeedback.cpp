/*
 * Keeps one process-wide pointer to the installed feedback object and falls back on a built-in one
 * that calls Qt.
 */
#include "ui/ControlFeedback.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>

namespace velotrix {

namespace {

// Returns the pointer by reference, so the same function serves to read and to replace it.
ControlFeedback*& installedFeedback() {
    static ControlFeedback* feedback = nullptr;
    return feedback;
}

} // namespace

void ControlFeedback::beep() {
    QApplication::beep();
}

void ControlFeedback::showSoftInputPanel() {
    QGuiApplication::inputMethod()->show();
}

ControlFeedback& controlFeedback() {
    static ControlFeedback system;
    ControlFeedback* installed = installedFeedback();
    return installed != nullptr ? *installed : system;
}

ControlFeedback* installControlFeedback(ControlFeedback* feedback) {
    // Read before being overwritten, so the caller can reinstall it later.
    ControlFeedback* previous = installedFeedback();
    installedFeedback() = feedback;
    return previous;
}

} // namespace velotrix
