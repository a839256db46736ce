// The hot key of a native Wayland session, through the desktop portal's global shortcuts, against a
// portal played on a bus of the test's own.

#include "platform/GlobalHotKey.h"
#include "support/FakePortal.h"
#include "support/SessionBus.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class PortalGlobalHotKey : public ::testing::Test {
protected:
    void SetUp() override {
        if (FBus.Address().isEmpty())
            GTEST_SKIP() << "no private session bus: " << FBus.Error().toStdString();
    }

    // A hot key on the test's bus whose presses and refusals are counted.
    std::unique_ptr<TGlobalHotKey> hotKey() {
        auto key = CreatePortalGlobalHotKey(FBus.Address());
        QObject::connect(key.get(), &TGlobalHotKey::Pressed, [this] { ++FPressed; });
        QObject::connect(key.get(), &TGlobalHotKey::Refused, [this] { ++FRefused; });
        return key;
    }

    TPrivateSessionBus FBus;
    int FPressed = 0;
    int FRefused = 0;
};

TEST_F(PortalGlobalHotKey, BindsTheShortcutAndHearsItsActivation) {
    TFakeGlobalShortcutsPortal portal(FBus.Address());
    ASSERT_TRUE(portal.Connected());
    auto key = hotKey();
    ASSERT_TRUE(key->Available());
    ASSERT_TRUE(key->Grab(Qt::Key_H, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_TRUE(key->Grabbed());
    ASSERT_TRUE(WaitUntil([&] { return !portal.Bindings().isEmpty(); }));
    const TFakeGlobalShortcutsPortal::TBinding binding = portal.Bindings().first();
    EXPECT_EQ(binding.PreferredTrigger, QStringLiteral("CTRL+ALT+h"));
    EXPECT_FALSE(binding.Description.isEmpty());
    ASSERT_TRUE(binding.Session.startsWith(QLatin1String(TFakeGlobalShortcutsPortal::Root)));

    // Another shortcut of the session, or this one of another session, is not ours; signals arrive in
    // order, so once ours is counted the others have been seen.
    portal.Activate(binding.Session, QStringLiteral("anderer"));
    portal.Activate(binding.Session + QStringLiteral("x"), binding.Id);
    portal.Activate(binding.Session, binding.Id);
    ASSERT_TRUE(WaitUntil([&] { return FPressed > 0; }));
    portal.Activate(binding.Session, binding.Id);
    ASSERT_TRUE(WaitUntil([&] { return FPressed > 1; }));
    EXPECT_EQ(FPressed, 2);
    EXPECT_EQ(FRefused, 0);

    key->Release();
    EXPECT_FALSE(key->Grabbed());
    EXPECT_TRUE(WaitUntil([&] { return portal.ClosedSessions() == QStringList{binding.Session}; }))
        << portal.ClosedSessions().join(' ').toStdString();
}

TEST_F(PortalGlobalHotKey, AKeyTheUserDeclinesIsRefused) {
    TFakeGlobalShortcutsPortal portal(FBus.Address());
    ASSERT_TRUE(portal.Connected());
    portal.SetBindResponse(1);
    auto key = hotKey();
    ASSERT_TRUE(key->Grab(Qt::Key_F5, Qt::ShiftModifier));
    ASSERT_TRUE(WaitUntil([&] { return FRefused > 0; }));
    EXPECT_EQ(portal.Bindings().value(0).PreferredTrigger, QStringLiteral("SHIFT+F5"));
    EXPECT_FALSE(key->Grabbed());
    // The session the refusal left is closed again.
    EXPECT_TRUE(WaitUntil([&] { return portal.ClosedSessions().size() == 1; }));
}

TEST_F(PortalGlobalHotKey, WithoutAPortalThereIsNoHotKey) {
    auto key = hotKey();
    EXPECT_FALSE(key->Available());
    EXPECT_FALSE(key->Grab(Qt::Key_H, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_FALSE(key->Grabbed());
}

} // namespace
