#pragma once

#include <QDBusMessage>
#include <QList>
#include <QObject>

namespace zorvel::testing {

// Keeps every D-Bus signal it is connected to (QDBusConnection::connect with
// SLOT(Record(QDBusMessage))), in order.
class SignalRecorder final : public QObject {
    Q_OBJECT

public:
    QList<QDBusMessage> messages;

public slots:
    void Record(const QDBusMessage& message) { messages << message; }
};

}  // namespace zorvel::testing
