#pragma once

#include <QStatusBar>

#include <array>

class QLabel;

// A status bar of fixed panels, addressed by index like the host's.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    static constexpr int PanelCount = 3;
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    QLabel* Panel(int index) const;

private:
    std::array<QLabel*, PanelCount> FPanels{};
};
