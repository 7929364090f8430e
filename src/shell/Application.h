// The application object: one per process, created before start-up runs. It owns the
// customization document with its catalogue, the token store with its operations and the
// shared style cache, and holds what start-up read (the application directory, the settings
// file's two values, the first-run marker, the outcome of loading the store and the
// customization). Every screen is given it.
#pragma once

#include "custom/CustomizationDocument.h"
#include "custom/CustomizationFiles.h"
#include "platform/AppDirectory.h"
#include "shell/ScreenEnvironment.h"
#include "store/TokenOperations.h"
#include "store/TokenStore.h"
#include "ui/StyleCache.h"

#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

namespace velotrix {

class Clipboard;
class LinkOpener;

inline constexpr char applicationVersion[] = "3.1.0";
inline constexpr char firstRunMarkerName[] = "tmp.txt";

struct ApplicationOptions {
    AppDirectory directory;
    QSize clientSize = defaultClientSize;
    // For tests and the demo: a directory that takes the place of the user's configuration
    // directory for the token store; empty for the platform's own location.
    QString storeDirectory;
};

class Application {
public:
    // Creates the object with its document at defaults, empty texts, customization status 0.
    // The clipboard and the link opener must outlive it.
    Application(ApplicationOptions options, Clipboard& clipboard, LinkOpener& opener);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Start-up steps before the first screen, in their order: the settings file, the first-run
    // marker, the token store (loaded, then locked), the style cache, the customization. False
    // when the store is held by another running instance: lockMessage() says so and nothing
    // should be shown but that message.
    bool prepare();
    const QString& lockMessage() const { return m_lockMessage; }

    const AppDirectory& applicationDirectory() const { return m_options.directory; }
    const QString& providerKey() const { return m_providerKey; }
    const QString& defaultProfileAddress() const { return m_defaultProfileAddress; }
    CustomizationStatus customizationStatus() const { return m_customizationStatus; }
    bool firstRun() const { return m_firstRun; }
    bool storeLoaded() const { return m_storeLoaded; }
    QSize clientSize() const { return m_options.clientSize; }

    CustomizationDocument& document() { return m_document; }
    const CustomizationDocument& document() const { return m_document; }
    const CustomCatalog& catalogue() const { return m_document.catalog; }
    // Takes an accepted download in place of the document; the section fonts and the shared
    // background are made anew.
    void replaceDocument(CustomizationDocument document);

    TokenStore& tokenStore() { return *m_store; }
    TokenOperations& tokenOperations() { return *m_operations; }
    StyleCache& styles() { return m_styles; }
    ScreenPictures& pictures() { return m_pictures; }

    // Cached height of a menu entry; 0 until the first menu list computes it.
    int32_t& menuEntrySize() { return m_menuEntrySize; }
    // The client size menuEntrySize() was computed for: a resized window needs it anew.
    QSize& menuEntryClientSize() { return m_menuEntryClientSize; }

    Clipboard& clipboard() { return m_clipboard; }
    LinkOpener& linkOpener() { return m_opener; }

    // What every screen reads; stays valid (and follows replaceDocument) for the object's life.
    const ScreenEnvironment& screenEnvironment() const { return m_environment; }

    // Deletes the first-run marker once the agreement is accepted.
    bool removeFirstRunMarker();

private:
    ApplicationOptions m_options;
    Clipboard& m_clipboard;
    LinkOpener& m_opener;
    CustomizationDocument m_document;
    StyleCache m_styles;
    ScreenPictures m_pictures;
    int32_t m_menuEntrySize = 0;
    QSize m_menuEntryClientSize;
    QString m_providerKey;
    QString m_defaultProfileAddress;
    CustomizationStatus m_customizationStatus = CustomizationStatus::Loaded;
    bool m_firstRun = false;
    bool m_storeLoaded = false;
    QString m_lockMessage;
    std::unique_ptr<TokenStore> m_store;
    std::unique_ptr<TokenOperations> m_operations;
    ScreenEnvironment m_environment;
};

} // namespace velotrix
