/*
 * Checks how a user's own application directory is made from the files a package installed, and
 * where it belongs. The fixture builds a shipped tree and names a user directory that does not
 * exist yet; prepareUserAppDirectory() then gets both paths and returns a directory or an error.
 * The tests look at the resulting files, links and modes, at an existing directory being left
 * alone, and at failures leaving nothing behind. The last test covers the path chosen from the
 * environment.
 */
#include "platform/InstalledDirectories.h"

#include "../custom/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velotrix {
namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    // The marker keeps a missing file from passing for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Uses lstat, so a link reports its own mode and not that of the file it points to. A missing path
// gives 0, which matches none of the expected modes.
unsigned modeOf(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777U;
}

// A read-only share/velotrix as a package installs it, and an empty place for user data.
class UserAppDirectoryTest : public testing::Test {
public:
    // The members are public because the lambdas of the failure cases reach them through a
    // UserAppDirectoryTest reference. The data home is only named here, not created, so the first
    // start has to make its parent folders too.
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        shipped = m_root.filePath(QStringLiteral("share/velotrix"));
        dataHome = m_root.filePath(QStringLiteral("home/.local/share"));
        user = dataHome + QStringLiteral("/velotrix");
        ASSERT_TRUE(QDir().mkpath(shipped + QStringLiteral("/xml")));
        write(shipped + QStringLiteral("/Velotrix.ini"), "defaultKey=BANK\r\ndefaultPath=x");
        write(shipped + QStringLiteral("/eula.txt"), "the agreement");
        write(shipped + QStringLiteral("/xml/VELOTRIX.xml"), "<profile/>");
        write(shipped + QStringLiteral("/xml/velotrix.dtd"), "<!ELEMENT a ANY>");
    }
    // A folder without write permission does not let its entries be deleted, so the temporary
    // directory could not be cleaned up. This also runs after a failed assertion.
    void TearDown() override { makeShippedWritable(true); }

    void makeShippedWritable(bool writable) {
        // Read and execute stay, so the folders can still be listed and entered. Without write, no
        // entry can be added to them or removed; the files inside keep their modes.
        const QFile::Permissions mode = QFile::ReadOwner | QFile::ExeOwner |
                                        (writable ? QFile::WriteOwner : QFile::Permissions());
        QFile::setPermissions(shipped + QStringLiteral("/xml"), mode);
        QFile::setPermissions(shipped, mode);
    }

    QStringList leftoversBesideUser() const {
        // Hidden and System are included so that a temporary folder with a dot name or a broken
        // link is not overlooked. A data home that does not exist gives an empty list.
        return QDir(dataHome).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System |
                                        QDir::Hidden);
    }

    QTemporaryDir m_root;
    QString shipped;
    QString dataHome;
    QString user;
};

TEST_F(UserAppDirectoryTest, FirstStartMakesAPrivateCopyThatReadsTheShippedFiles) {
    // From here on, an attempt to create something in the package's folders fails, as it would in
    // a real installation.
    makeShippedWritable(false);
    const AppDirectoryChoice choice = prepareUserAppDirectory(shipped, user);
    ASSERT_TRUE(choice.directory) << choice.error.toStdString();
    EXPECT_EQ(choice.directory->root(), user);

    EXPECT_EQ(modeOf(user), 0700U);
    EXPECT_EQ(modeOf(user + QStringLiteral("/xml")), 0700U);
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("/images")).isDir());
    EXPECT_TRUE(QDir(user + QStringLiteral("/images")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/tmp.txt"))); // the agreement comes

    // What the application changes is its own copy, readable by the user only.
    for (const char* copied : {"Velotrix.ini", "xml/VELOTRIX.xml"}) {
        SCOPED_TRACE(copied);
        const QString path = user + QLatin1Char('/') + QLatin1String(copied);
        // Has to be checked separately: contentOf() follows links, so a link to the shipped file
        // would have the right content as well.
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(modeOf(path), 0600U);
        EXPECT_EQ(contentOf(path), contentOf(shipped + QLatin1Char('/') + QLatin1String(copied)));
    }
    // What it only reads comes from the package.
    for (const char* linked : {"eula.txt", "xml/velotrix.dtd"}) {
        SCOPED_TRACE(linked);
        const QFileInfo info(user + QLatin1Char('/') + QLatin1String(linked));
        EXPECT_TRUE(info.isSymLink());
        // Both sides are resolved, so a link somewhere in the path of the temporary directory
        // makes no difference.
        EXPECT_EQ(
            info.canonicalFilePath(),
            QFileInfo(shipped + QLatin1Char('/') + QLatin1String(linked)).canonicalFilePath());
    }
    // The finished directory is the sole entry: nothing used while making it may stay beside it.
    EXPECT_EQ(leftoversBesideUser(), QStringList{QStringLiteral("velotrix")});
}

TEST_F(UserAppDirectoryTest, AnExistingDirectoryIsUsedAsItIs) {
    ASSERT_TRUE(QDir().mkpath(user));
    // The directory holds this one file and no xml folder. The missing parts must not be filled
    // in, and the user's settings must not be replaced by the shipped ones.
    write(user + QStringLiteral("/Velotrix.ini"), "defaultKey=MINE\r\n");

    const AppDirectoryChoice choice = prepareUserAppDirectory(shipped, user);
    ASSERT_TRUE(choice.directory) << choice.error.toStdString();
    EXPECT_EQ(contentOf(user + QStringLiteral("/Velotrix.ini")), QByteArray("defaultKey=MINE\r\n"));
    // The agreement was accepted here once: the marker is not made again.
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/tmp.txt")));
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/xml")));
}

TEST_F(UserAppDirectoryTest, AFailedFirstStartLeavesNothingAndSaysWhy) {
    struct Case {
        const char* name;
        std::function<void(UserAppDirectoryTest&)> prepare;
        QString (*userPath)(const UserAppDirectoryTest&);
        // A part of the message that names the cause, so that a case cannot pass by failing for
        // another reason.
        const char* errorPart;
    };
    const auto normalUser = [](const UserAppDirectoryTest& t) { return t.user; };
    const Case cases[] = {
        {"shipped profile missing",
         [](UserAppDirectoryTest& t) {
             QFile::remove(t.shipped + QStringLiteral("/xml/VELOTRIX.xml"));
         },
         normalUser, "xml/VELOTRIX.xml"},
        {"a file in the way",
         [](UserAppDirectoryTest& t) {
             QDir().mkpath(t.dataHome);
             write(t.user, "not a folder");
         },
         normalUser, "not a folder"},
        {"no home", [](UserAppDirectoryTest&) {},
         [](const UserAppDirectoryTest&) { return QString(); }, "HOME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left, such as the file in the way, so that each case starts
        // without a data home.
        QDir(dataHome).removeRecursively();
        c.prepare(*this);
        // Noted before the call, which could change what is there. An empty path counts as no
        // file.
        const bool fileInTheWay = QFileInfo(c.userPath(*this)).isFile();

        const AppDirectoryChoice choice = prepareUserAppDirectory(shipped, c.userPath(*this));
        EXPECT_FALSE(choice.directory);
        EXPECT_TRUE(choice.error.contains(QLatin1String(c.errorPart)))
            << choice.error.toStdString();
        // Where nothing stood before, nothing may stand now, not even a half-made directory. A
        // file that was in the way is the user's and has to keep its content.
        if (!fileInTheWay) {
            EXPECT_FALSE(QFileInfo::exists(user));
            EXPECT_TRUE(leftoversBesideUser().isEmpty())
                << leftoversBesideUser().join(u' ').toStdString();
        } else {
            EXPECT_EQ(contentOf(user), QByteArray("not a folder"));
        }
        // Puts back the profile that the first case removes; otherwise the next ones would fail
        // for lack of it.
        write(shipped + QStringLiteral("/xml/VELOTRIX.xml"), "<profile/>");
    }
}

TEST(UserAppDirectoryPath, FollowsXdgDataHomeElseHome) {
    // The variables belong to the whole test process, so both are saved here and put back at the
    // end. The checks between are EXPECT and not ASSERT, so a failure still reaches the restoring
    // lines.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(userAppDirectoryPath(), QStringLiteral("/srv/data/velotrix"));
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", "/home/someone");
    EXPECT_EQ(userAppDirectoryPath(), QStringLiteral("/home/someone/.local/share/velotrix"));
    qputenv("HOME", savedHome);
    // A null value means the variable was not set, as opposed to set but empty; it then stays
    // unset.
    if (!savedData.isNull())
        qputenv("XDG_DATA_HOME", savedData);
}

} // namespace
} // namespace velotrix
