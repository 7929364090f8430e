// The application object's start-up steps before the first screen, on real files: the
// settings file, the first-run marker, the token store with its lock and the customization.
#include "shell/Application.h"

#include "AppFixture.h"
#include "store/TokenStore.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace velotrix {
namespace {

using test::AppFixture;
using test::AppSetup;
using test::Profile;

// Preparation is put off with prepare = false, so that the test can disturb the application first
// and then call prepare itself. Designated initializers must follow the order in which the setup
// declares its members.
TEST(ApplicationPrepare, ReadsSettingsMarkerStoreAndCustomization) {
    AppFixture fixture({.providerKey = QStringLiteral("BANK1"),
                        .defaultProfileAddress = QStringLiteral("http://127.0.0.1/p.xml"),
                        .firstRun = true,
                        .activatedToken = true,
                        .clientSize = QSize(240, 320),
                        .prepare = false});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    Application& app = fixture.app();
    // Any value other than 0 will do: without it the check for 0 below could hold even if prepare
    // never touched the size.
    app.menuEntrySize() = 17;

    // Fatal, as everything below reads what prepare leaves behind.
    ASSERT_TRUE(app.prepare());
    EXPECT_EQ(app.providerKey(), QStringLiteral("BANK1"));
    EXPECT_EQ(app.defaultProfileAddress(), QStringLiteral("http://127.0.0.1/p.xml"));
    EXPECT_TRUE(app.firstRun());
    EXPECT_TRUE(QFile::exists(fixture.firstRunMarkerPath())) << "the marker is only looked at";
    EXPECT_TRUE(app.storeLoaded());
    EXPECT_EQ(app.menuEntrySize(), 0);
    EXPECT_TRUE(app.lockMessage().isEmpty());

    // The store of the settings file's key, loaded and locked, with the activated token.
    EXPECT_EQ(app.tokenStore().providerKey(), QStringLiteral("BANK1"));
    EXPECT_EQ(app.tokenStore().storeLocation(), fixture.storeFilePath());
    EXPECT_TRUE(app.tokenStore().isLocked());
    EXPECT_EQ(app.tokenStore().staticVector().size(), 112);

    // The demo profile was read into the document the screens see.
    EXPECT_EQ(app.customizationStatus(), CustomizationStatus::Loaded);
    EXPECT_TRUE(app.document().offlineActivation.enabled);
    // Addresses are compared, not contents: the screens must refer to the application's own
    // catalogue, or a document replaced later would not reach them.
    EXPECT_EQ(&app.screenEnvironment().catalogue, &app.catalogue());
    EXPECT_EQ(app.screenEnvironment().clientSize, QSize(240, 320));
    EXPECT_EQ(app.screenEnvironment().directory.root(), fixture.appDir());
}

TEST(ApplicationPrepare, CustomizationStatusOfEachProfile) {
    struct Case {
        Profile profile;
        CustomizationStatus status;
        // Judged by the document's identifier, which stays empty while the defaults are in use.
        bool documentRead;
    };
    // A missing profile and one that is not well-formed share a status, while NotValid has its
    // own. None of the three leaves an identifier in the document.
    const Case cases[] = {
        {Profile::Demo, CustomizationStatus::Loaded, true},
        {Profile::Minimal, CustomizationStatus::Loaded, true},
        {Profile::NotValid, CustomizationStatus::NotValid, false},
        {Profile::None, CustomizationStatus::MissingOrMalformed, false},
        {Profile::NotWellFormed, CustomizationStatus::MissingOrMalformed, false},
    };
    for (const Case& c : cases) {
        // Made inside the loop, so each fixture has ended before the next row's is built.
        AppFixture fixture({.profile = c.profile});
        ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
        EXPECT_EQ(fixture.app().customizationStatus(), c.status) << static_cast<int>(c.profile);
        // Both shipped profiles carry an identifier; the defaults have none.
        EXPECT_EQ(!fixture.app().document().identifier.isEmpty(), c.documentRead)
            << static_cast<int>(c.profile);
    }
}

TEST(ApplicationPrepare, WithoutSettingsOrMarkerUsesEmptyValues) {
    AppFixture fixture({.writeSettings = false});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    const Application& app = fixture.app();
    EXPECT_TRUE(app.providerKey().isEmpty());
    EXPECT_TRUE(app.defaultProfileAddress().isEmpty());
    EXPECT_FALSE(app.firstRun());
    EXPECT_TRUE(app.storeLoaded()) << "no store yet is an empty token, not a failure";
    EXPECT_TRUE(QFile::exists(fixture.filePath(QStringLiteral("Velotrix.ini"))))
        << "the missing settings file is created";
}

TEST(ApplicationPrepare, BrokenStoreIsReportedButStartUpGoesOn) {
    AppFixture fixture({.brokenStore = true});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    EXPECT_FALSE(fixture.app().storeLoaded());
    // A save allowed here would replace the unreadable file with the token in memory and lose what
    // the file still holds.
    EXPECT_FALSE(fixture.app().tokenStore().save()) << "a store that failed to load stays as it is";
}

// Both applications live in this one process, so the lock has to refuse a second holder inside a
// process too and not only between processes.
TEST(ApplicationPrepare, SecondInstanceIsRefusedUntilTheFirstEnds) {
    AppFixture fixture;
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();

    RecordingClipboard clipboard;
    RecordingLinkOpener opener;
    auto second = std::make_unique<Application>(fixture.options(), clipboard, opener);
    EXPECT_FALSE(second->prepare());
    EXPECT_FALSE(second->lockMessage().isEmpty());
    EXPECT_FALSE(second->tokenStore().isLocked());
    EXPECT_TRUE(fixture.app().tokenStore().isLocked());

    // A process holding its lock for the rest of its life: a third is refused as well.
    second = std::make_unique<Application>(fixture.options(), clipboard, opener);
    // The assignment has destroyed the refused application by now, so the refusal here also shows
    // that its end did not release the first one's lock.
    EXPECT_FALSE(second->prepare());
}

TEST(ApplicationPrepare, LockEndsWithTheApplication) {
    // The fixture's own application stays unprepared, or it would hold the lock and the first one
    // made here would be refused.
    AppFixture fixture({.prepare = false});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    RecordingClipboard clipboard;
    RecordingLinkOpener opener;
    auto first = std::make_unique<Application>(fixture.options(), clipboard, opener);
    ASSERT_TRUE(first->prepare());
    // Destroying the application is what gives up the lock; no other call is made for it.
    first.reset();
    Application next(fixture.options(), clipboard, opener);
    EXPECT_TRUE(next.prepare()) << next.lockMessage().toStdString();
}

TEST(Application, RemovesTheFirstRunMarker) {
    AppFixture fixture({.firstRun = true});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    // Checked first because removal also succeeds with no marker, so a setup that wrote none would
    // go unnoticed.
    ASSERT_TRUE(QFile::exists(fixture.firstRunMarkerPath()));
    EXPECT_TRUE(fixture.app().removeFirstRunMarker());
    EXPECT_FALSE(QFile::exists(fixture.firstRunMarkerPath()));
    EXPECT_TRUE(fixture.app().removeFirstRunMarker()) << "already gone is not a failure";
}

TEST(Application, ReplacedDocumentIsWhatTheScreensRead) {
    AppFixture fixture({.profile = Profile::None});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    Application& app = fixture.app();
    // Gives created() something to lose: without fonts made here, the last check could hold even
    // if replaceDocument left the styles alone.
    app.styles().createFonts(480);

    // textForKey gives a pointer that is written through without a check, so the key has to be one
    // the catalogue knows.
    CustomizationDocument downloaded;
    *downloaded.catalog.textForKey("VelotrixTitle") = QStringLiteral("Downloaded");
    app.replaceDocument(downloaded);
    EXPECT_EQ(app.screenEnvironment().catalogue.text(TextKey::VelotrixTitle),
              QStringLiteral("Downloaded"));
    EXPECT_FALSE(app.styles().created()) << "the section fonts are made anew";
}

} // namespace
} // namespace velotrix
