// The control of one menu icon: shows the item's composed picture at its top-left and reports
// taps. It is a Tab stop and reports when it takes the focus, so that the menu selects it; keys
// it does not use (the arrows) go on to the menu, which moves the focus with the selection.
// While it has the focus it shows the focus frame (ui/FocusFrame.h) around its picture.
// Assistive technology sees a button named by its accessible name (the item's label), which it
// can press.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace velotrix {

class FocusFrame;

class IconMenuItem : public QWidget {
    Q_OBJECT

public:
    // A visible child of parent at rect, found by its command as control identifier; icon is
    // the loaded picture (file or built-in) that the menu composes the item's picture from.
    IconMenuItem(QRect rect, QWidget* parent, int command, QImage icon);

    int command() const { return m_command; }
    const QImage& icon() const { return m_icon; }

    // Replaces the shown picture and repaints; the rest of the control stays see-through.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

    // The focus frame runs along the edge of plain (the picture without a selection frame) in
    // color, or in black or white where color would not stand out against it.
    void setFocusFrame(QColor color, const QImage& plain);
    const FocusFrame& focusFrame() const { return *m_focusFrame; }

signals:
    // A press and release inside the control.
    void tapped(int command);
    // The control took the keyboard focus, for reason (Tab, Shift+Tab or another).
    void focused(int command, Qt::FocusReason reason);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_command;
    QImage m_icon;
    QImage m_picture;
    FocusFrame* m_focusFrame;
    bool m_pressed = false;
};

} // namespace velotrix
