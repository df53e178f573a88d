// The whole read path of the keyed archive: the property-list check,
// libplist's parser and the archive decoder, with the class list of the
// settings, hotkey, theme and key/value files. Whatever decodes must also
// write and read back to the same value.
#include "platform/KeyedArchive.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

using platform::ArchiveValue;

namespace {

const QSet<QString>& allowedClasses()
{
    static const QSet<QString> classes = [] {
        QSet<QString> all{QStringLiteral("Settings"), QStringLiteral("FileViewSetting"), QStringLiteral("Bookmark"),
                          QStringLiteral("Hotkey"),   QStringLiteral("ColorFont"),       QStringLiteral("ExtColor"),
                          QStringLiteral("NSFont"),   QStringLiteral("NSColor"),         QStringLiteral("NSColorSpace")};
        for (const QStringList* list : {&platform::archive_classes::arrays, &platform::archive_classes::dictionaries,
                                        &platform::archive_classes::strings, &platform::archive_classes::data,
                                        &platform::archive_classes::dates, &platform::archive_classes::values})
            for (const QString& name : *list)
                all.insert(name);
        return all;
    }();
    return classes;
}

// Reads what callers read: every rectangle, every field and entry. The
// decoder bounds the tree, shared values counted each time, so this ends.
void visit(const ArchiveValue& value)
{
    (void)platform::unarchiveRect(value);
    (void)value.toInt();
    (void)value.toString().size();
    for (const ArchiveValue& item : value.items())
        visit(item);
    for (const ArchiveValue::Entry& entry : value.entries())
        visit(entry.second);
    for (const ArchiveValue::Entry& field : value.fields())
        visit(field.second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString rootKey = QStringLiteral("root");
    const std::optional<ArchiveValue> value = platform::decodeKeyedArchive(bytes, rootKey, allowedClasses());
    if (!value)
        return 0;
    visit(*value);
    const std::optional<ArchiveValue> again =
        platform::decodeKeyedArchive(platform::encodeKeyedArchive(rootKey, *value), rootKey, allowedClasses());
    if (!again || *again != *value)
        __builtin_trap();
    return 0;
}
