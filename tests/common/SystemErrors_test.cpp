#include "common/SystemErrors.h"
#include "support/VxTest.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

TEST(SystemErrors, EveryReasonAUserMeetsReadsInGerman) {
    EXPECT_EQ(SystemErrorText(ENOSPC), "Auf dem Datenträger ist nicht genug Platz.");
    // Each of these has a text of its own, and none is the C library's English.
    const int codes[] = {ENOSPC,       EACCES, EPERM, EROFS,   EDQUOT, EFBIG,  EISDIR,   ENOENT, ENOTDIR,
                         ENAMETOOLONG, ELOOP,  EIO,   EMFILE,  ENXIO,  EBUSY,  ETXTBSY,  ESPIPE, EEXIST,
                         EXDEV,        ENOMEM, EPIPE, ENOEXEC, EAGAIN, ESTALE, EOVERFLOW};
    QStringList seen;
    for (const int code : codes) {
        const QString text = SystemErrorText(code);
        SCOPED_TRACE(text.toStdString());
        EXPECT_NE(text, QString::fromLocal8Bit(std::strerror(code)));
        EXPECT_FALSE(text.startsWith("Systemfehler Nummer")) << code;
        EXPECT_TRUE(text.endsWith('.'));
        EXPECT_FALSE(seen.contains(text));
        seen << text;
    }
    // A number without a text of its own still says what it is.
    EXPECT_EQ(SystemErrorText(4242), "Systemfehler Nummer 4242.");
}
