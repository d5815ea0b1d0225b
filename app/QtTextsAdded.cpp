#include "app/QtTextsAdded.h"

#include "app/QtText.h"
#include "base/Messages.h"

#include <cstring>
#include <string_view>

QString QtTextsAdded::translate(const char* context, const char* sourceText, const char*, int) const {
    struct Added {
        const char* context;
        const char* source;
        std::string_view french;
    };
    static constexpr Added added[] = {
        {"QAbstractFileIconProvider", "Folder", Messages::fileTypeFolder},
        {"QAbstractFileIconProvider", "File Folder", Messages::fileTypeFolder}, // Qt's on Windows
        {"QAbstractFileIconProvider", "Drive", Messages::fileTypeDrive},
        {"QAbstractFileIconProvider", "Unknown", Messages::fileTypeUnknown},
    };
    if (!context || !sourceText)
        return {};
    for (const Added& text : added)
        if (std::strcmp(context, text.context) == 0 && std::strcmp(sourceText, text.source) == 0)
            return qtText(text.french);
    return {};
}
