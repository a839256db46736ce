#pragma once
// The desktop portal's global shortcuts as a test plays them on a bus of its own: the real interface
// (org.freedesktop.portal.GlobalShortcuts with its version property, CreateSession, BindShortcuts, the
// Response signal on the request object named after the caller and its token, Session.Close, and the
// Activated signal), answered at once instead of after a dialog. Its messages are handled on a thread
// of its own, so a caller may wait for an answer.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

class TFakeGlobalShortcutsPortal : public QDBusVirtualObject {
public:
    static constexpr const char* Root = "/org/freedesktop/portal/desktop";

    struct TBinding {
        QString Session;
        QString Id;
        QString Description;
        QString PreferredTrigger;
    };

    // Serves on the bus at Address; Connected() tells whether it got the portal's name there.
    explicit TFakeGlobalShortcutsPortal(const QString& Address)
        : FBus(QDBusConnection::connectToBus(Address, QStringLiteral("fake-portal"))) {
        FConnected = FBus.isConnected() &&
                     FBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")) &&
                     FBus.registerVirtualObject(QString::fromLatin1(Root), this, QDBusConnection::SubPath);
        FThread.start();
        moveToThread(&FThread);
    }
    ~TFakeGlobalShortcutsPortal() override {
        FBus.unregisterObject(QString::fromLatin1(Root), QDBusConnection::UnregisterTree);
        FThread.quit();
        FThread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    bool Connected() const { return FConnected; }
    // The response code BindShortcuts gives: 0 granted, 1 the user declined.
    void SetBindResponse(uint Response) {
        QMutexLocker lock(&FMutex);
        FBindResponse = Response;
    }
    QList<TBinding> Bindings() const {
        QMutexLocker lock(&FMutex);
        return FBindings;
    }
    QStringList ClosedSessions() const {
        QMutexLocker lock(&FMutex);
        return FClosed;
    }
    // The portal tells the session that the user pressed the shortcut Id.
    void Activate(const QString& Session, const QString& Id) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(Root), QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
            QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(Session)) << Id << qulonglong(1234) << QVariantMap();
        FBus.send(signal);
    }

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& Message, const QDBusConnection& Connection) override {
        const QString member = Message.member();
        const QList<QVariant> args = Message.arguments();
        if (Message.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
            member == QLatin1String("Get") &&
            args.value(0).toString() == QLatin1String("org.freedesktop.portal.GlobalShortcuts") &&
            args.value(1).toString() == QLatin1String("version")) {
            Connection.send(Message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            return true;
        }
        if (Message.interface() == QLatin1String("org.freedesktop.portal.GlobalShortcuts") &&
            member == QLatin1String("CreateSession") && Message.signature() == QLatin1String("a{sv}")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(0));
            const QString session =
                QStringLiteral("%1/session/%2/%3")
                    .arg(QLatin1String(Root), senderPart(Message),
                         options.value(QStringLiteral("session_handle_token")).toString());
            respond(Message, Connection, options, 0, {{QStringLiteral("session_handle"), session}});
            return true;
        }
        if (Message.interface() == QLatin1String("org.freedesktop.portal.GlobalShortcuts") &&
            member == QLatin1String("BindShortcuts") &&
            Message.signature() == QLatin1String("oa(sa{sv})sa{sv}")) {
            const QString session = qdbus_cast<QDBusObjectPath>(args.value(0)).path();
            const QDBusArgument list = args.value(1).value<QDBusArgument>();
            uint response = 0;
            {
                QMutexLocker lock(&FMutex);
                list.beginArray();
                while (!list.atEnd()) {
                    TBinding binding;
                    QVariantMap properties;
                    list.beginStructure();
                    list >> binding.Id >> properties;
                    list.endStructure();
                    binding.Session = session;
                    binding.Description = properties.value(QStringLiteral("description")).toString();
                    binding.PreferredTrigger =
                        properties.value(QStringLiteral("preferred_trigger")).toString();
                    FBindings << binding;
                }
                list.endArray();
                response = FBindResponse;
            }
            respond(Message, Connection, qdbus_cast<QVariantMap>(args.value(3)), response, {});
            return true;
        }
        if (Message.interface() == QLatin1String("org.freedesktop.portal.Session") &&
            member == QLatin1String("Close")) {
            {
                QMutexLocker lock(&FMutex);
                FClosed << Message.path();
            }
            Connection.send(Message.createReply());
            return true;
        }
        Connection.send(Message.createErrorReply(QDBusError::UnknownMethod, member));
        return true;
    }

private:
    // The caller's unique name as the portal puts it into object paths (":1.42" gives "1_42").
    static QString senderPart(const QDBusMessage& Message) {
        QString sender = Message.service().mid(1);
        return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    }

    // Replies with the request object's path, then answers on it with Response.
    void respond(const QDBusMessage& Call, const QDBusConnection& Connection, const QVariantMap& Options,
                 uint Response, const QVariantMap& Results) {
        const QString request = QStringLiteral("%1/request/%2/%3")
                                    .arg(QLatin1String(Root), senderPart(Call),
                                         Options.value(QStringLiteral("handle_token")).toString());
        Connection.send(Call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage signal = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << Response << Results;
        Connection.send(signal);
    }

    QDBusConnection FBus;
    QThread FThread;
    bool FConnected = false;
    mutable QMutex FMutex;
    uint FBindResponse = 0;
    QList<TBinding> FBindings;
    QStringList FClosed;
};
