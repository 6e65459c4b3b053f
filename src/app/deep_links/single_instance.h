#pragma once

#include "app/deep_links/instance_lock.h"
#include "state/scheduler.h"

#include <QLocalServer>
#include <QObject>
#include <unordered_map>

class QLocalSocket;

namespace zelno {

// One running app per user. The first start holds a lock file and listens on a local socket, both in the user's
// runtime folder and for the user alone; a later start hands its link (or a request to show the window) to it and
// ends. A crashed first start leaves no lock and a dead socket, which the next start takes over.
//
//   SingleInstance instance(runtimeFolder, QStringLiteral("ZelnoVPN"));
//   if (!instance.claim())
//       return instance.handOver(SingleInstance::linkRequest(link), 1500ms) ? 0 : 1;
//   QObject::connect(&instance, &SingleInstance::linkReceived, ...);
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // Longest request a later start may send.
    static constexpr qsizetype maximumRequestSize = 64 * 1024;
    // Later starts served at once; a connection beyond them is closed unanswered.
    static constexpr int maximumConnections = 8;
    // Time a later start has to send its request before its connection is closed.
    static constexpr Millis requestTimeLimit{3000};

    SingleInstance(const QString& folder, const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    static QByteArray showRequest();
    static QByteArray linkRequest(const QString& link);

    // True when this process is the first: it then listens for later starts until it ends.
    bool claim();
    // From a later start: hands `request` over and waits, blocking, for the running one to take it.
    bool handOver(const QByteArray& request, Millis limit);

    QString socketPath() const { return m_socketPath; }

signals:
    void linkReceived(const QString& link);
    void showRequested();

private:
    void accept();
    void serve(QLocalSocket* socket);

    QString m_socketPath;
    InstanceLock m_lock;
    // One time limit per open connection; outlives the server, whose connections leave it as they end.
    std::unordered_map<QLocalSocket*, Timer> m_connections;
    QLocalServer m_server;
};

} // namespace zelno
