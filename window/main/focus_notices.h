#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class CreditsLine;
class QWidget;

// Says on the credits line what Enter does while a control that the window
// does not show (the table commands) has the focus, and gives the line back
// when the focus moves on.
class FocusNotices : public QObject {
    Q_OBJECT

public:
    struct Notice {
        QPointer<QWidget> control;
        QString text;
    };
    FocusNotices(CreditsLine* line, std::vector<Notice> notices, QObject* parent);

private:
    void focusMoved(QWidget* now);

    QPointer<CreditsLine> line_;
    std::vector<Notice> notices_;
};
