// The control of one menu icon: shows the item's composed picture at its top-left and reports
// taps. It never takes the input focus, so the menu receives the arrow keys. Assistive
// technology sees a button named by its accessible name (the item's label), which it can press.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace velotrix {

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

signals:
    // A press and release inside the control.
    void tapped(int command);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_command;
    QImage m_icon;
    QImage m_picture;
    bool m_pressed = false;
};

} // namespace velotrix
