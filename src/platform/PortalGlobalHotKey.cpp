// The system-wide hot key on a Wayland desktop: the desktop portal's global shortcuts over D-Bus. The
// portal answers every request later through a Response signal of a request object (and may ask the
// user first), so claiming is a chain of asynchronous steps: create a session, bind the one shortcut,
// then listen for Activated.

#include "platform/GlobalHotKey.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QKeySequence>
#include <QVariantMap>
#include <atomic>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString shortcutId = QStringLiteral("vellumix-nach-vorn");

// One entry of BindShortcuts' list: the shortcut's id and its properties, D-Bus type (sa{sv}).
struct TPortalShortcut {
    QString Id;
    QVariantMap Properties;
};

QDBusArgument& operator<<(QDBusArgument& Out, const TPortalShortcut& S) {
    Out.beginStructure();
    Out << S.Id << S.Properties;
    Out.endStructure();
    return Out;
}

const QDBusArgument& operator>>(const QDBusArgument& In, TPortalShortcut& S) {
    In.beginStructure();
    In >> S.Id >> S.Properties;
    In.endStructure();
    return In;
}

} // namespace

Q_DECLARE_METATYPE(TPortalShortcut)

namespace {

// The trigger in the notation of the desktop's shortcut settings ("CTRL+ALT+h"): modifiers in capitals,
// the key by its XKB name. The portal takes it as the user's preference; its dialog may change it.
QString triggerText(int Key, Qt::KeyboardModifiers Modifiers) {
    QString key;
    if (Key >= Qt::Key_A && Key <= Qt::Key_Z)
        key = QChar(u'a' + (Key - Qt::Key_A));
    else if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        key = QChar(u'0' + (Key - Qt::Key_0));
    else if (Key >= Qt::Key_F1 && Key <= Qt::Key_F35)
        key = QStringLiteral("F%1").arg(Key - Qt::Key_F1 + 1);
    else
        key = QKeySequence(Key).toString(QKeySequence::PortableText);
    if (key.isEmpty()) return QString();
    QString out;
    if (Modifiers & Qt::ControlModifier) out += QLatin1String("CTRL+");
    if (Modifiers & Qt::AltModifier) out += QLatin1String("ALT+");
    if (Modifiers & Qt::ShiftModifier) out += QLatin1String("SHIFT+");
    return out + key;
}

QString pathOf(const QVariant& V) {
    // The portal's documentation names the session handle a string; some portals send an object path.
    return V.userType() == qMetaTypeId<QDBusObjectPath>() ? V.value<QDBusObjectPath>().path() : V.toString();
}

class TPortalGlobalHotKey final : public TGlobalHotKey {
    Q_OBJECT
public:
    explicit TPortalGlobalHotKey(const QDBusConnection& Bus) : FBus(Bus) {
        qDBusRegisterMetaType<TPortalShortcut>();
        qDBusRegisterMetaType<QList<TPortalShortcut>>();
    }
    ~TPortalGlobalHotKey() override { Release(); }

    bool Available() const override {
        if (FAvailable < 0) {
            // Asked once: a portal that offers the interface has its version property.
            QDBusMessage get = QDBusMessage::createMethodCall(
                portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"));
            get << shortcutsInterface << QStringLiteral("version");
            const QDBusMessage reply =
                FBus.isConnected() ? FBus.call(get, QDBus::Block, 5000) : QDBusMessage();
            FAvailable = reply.type() == QDBusMessage::ReplyMessage ? 1 : 0;
        }
        return FAvailable == 1;
    }

    bool Grab(int Key, Qt::KeyboardModifiers Modifiers) override {
        Release();
        FTrigger = triggerText(Key, Modifiers);
        if (FTrigger.isEmpty() || !Available()) return false;
        FState = sCreating;
        const QString token = nextToken();
        listenForResponse(token, SLOT(sessionCreated(uint, QVariantMap)));
        QDBusMessage create = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface,
                                                             QStringLiteral("CreateSession"));
        create << QVariantMap{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("session_handle_token"), nextToken()}};
        callPortal(create);
        return true;
    }

    void Release() override {
        ++FClaim;
        stopListening();
        if (!FSession.isEmpty()) {
            FBus.asyncCall(QDBusMessage::createMethodCall(portalService, FSession, sessionInterface,
                                                          QStringLiteral("Close")));
            FBus.disconnect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                            SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        }
        FSession.clear();
        FState = sNone;
    }

    bool Grabbed() const override { return FState != sNone; }

private slots:
    void sessionCreated(uint Response, const QVariantMap& Results) {
        stopListening();
        FSession = pathOf(Results.value(QStringLiteral("session_handle")));
        if (Response != 0 || FSession.isEmpty()) return refuse();
        FBus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                     SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        FState = sBinding;
        const QString token = nextToken();
        listenForResponse(token, SLOT(shortcutsBound(uint, QVariantMap)));
        QDBusMessage bind = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface,
                                                           QStringLiteral("BindShortcuts"));
        const QList<TPortalShortcut> shortcuts{
            {shortcutId,
             {{QStringLiteral("description"), QStringLiteral("Vellumix nach vorn holen")},
              {QStringLiteral("preferred_trigger"), FTrigger}}}};
        bind << QVariant::fromValue(QDBusObjectPath(FSession)) << QVariant::fromValue(shortcuts) << QString()
             << QVariantMap{{QStringLiteral("handle_token"), token}};
        callPortal(bind);
    }

    void shortcutsBound(uint Response, const QVariantMap&) {
        stopListening();
        if (Response != 0) return refuse();
        FState = sBound;
    }

    void activated(const QDBusObjectPath& Session, const QString& Id, qulonglong, const QVariantMap&) {
        if (FState == sBound && Session.path() == FSession && Id == shortcutId) emit Pressed();
    }

private:
    enum TState { sNone, sCreating, sBinding, sBound };

    QString nextToken() {
        static std::atomic<int> counter{0};
        return QStringLiteral("vellumix%1").arg(++counter);
    }

    // The request object the portal answers on: its path is made of our unique bus name and the
    // token, so we listen before asking and miss no answer.
    void listenForResponse(const QString& Token, const char* Slot) {
        QString sender = FBus.baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        FRequest = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + Token;
        FResponseSlot = Slot;
        FBus.connect(portalService, FRequest, requestInterface, QStringLiteral("Response"), this, Slot);
    }

    void stopListening() {
        if (FRequest.isEmpty()) return;
        FBus.disconnect(portalService, FRequest, requestInterface, QStringLiteral("Response"), this,
                        FResponseSlot);
        FRequest.clear();
    }

    // A call the portal refuses at once (an error reply) ends the claim like a refusal later does.
    void callPortal(const QDBusMessage& Call) {
        auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(Call), this);
        const int claim = FClaim;
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, claim] {
            watcher->deleteLater();
            // An answer to a claim given back since then is not this claim's business.
            if (watcher->isError() && FClaim == claim) refuse();
        });
    }

    void refuse() {
        Release();
        emit Refused();
    }

    QDBusConnection FBus;
    mutable int FAvailable = -1;
    TState FState = sNone;
    int FClaim = 0; // counts the claims given back, so late answers to an old one are told apart
    QString FTrigger;
    QString FSession;
    QString FRequest;
    const char* FResponseSlot = nullptr;
};

} // namespace

std::unique_ptr<TGlobalHotKey> CreatePortalGlobalHotKey(const QString& BusAddress) {
    if (BusAddress.isEmpty()) return std::make_unique<TPortalGlobalHotKey>(QDBusConnection::sessionBus());
    static std::atomic<int> counter{0};
    return std::make_unique<TPortalGlobalHotKey>(
        QDBusConnection::connectToBus(BusAddress, QStringLiteral("vellumix-bus-%1").arg(++counter)));
}

#include "PortalGlobalHotKey.moc"
