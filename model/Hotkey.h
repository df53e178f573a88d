#pragma once
// One rebindable menu shortcut. `name` (the item's action, "cmdCopyTo:") and
// `tag` identify the menu item; `mask` holds the stored modifier bits
// (Command 0x100000, Option 0x80000, Control 0x40000, Shift 0x20000).
#include <QString>
#include <QtGlobal>

namespace platform {
class ArchiveValue;
}

class Hotkey {
public:
    Hotkey() = default;
    // The action name comes first, then the title, key, mask and tag.
    Hotkey(const QString& name, const QString& display, const QString& key, qint64 mask, qint64 tag)
        : display_(display), name_(name), key_(key), mask_(mask), tag_(tag)
    {
    }

    QString display() const { return display_; }
    void setDisplay(const QString& value) { display_ = value; }
    QString name() const { return name_; }
    void setName(const QString& value) { name_ = value; }
    QString key() const { return key_; }
    void setKey(const QString& value) { key_ = value; }
    qint64 mask() const { return mask_; }
    void setMask(qint64 value) { mask_ = value; }
    qint64 tag() const { return tag_; }
    void setTag(qint64 value) { tag_ = value; }

    // Archive form: an object of class "Hotkey" with "name", "display", "key"
    // (strings), "mask" and "tag" (integers). initWithCoder returns false,
    // leaving the record as it was, when a key holds the wrong type.
    void encodeWithCoder(platform::ArchiveValue& coder) const;
    bool initWithCoder(const platform::ArchiveValue& coder);

    bool operator==(const Hotkey& other) const = default;

private:
    QString display_;
    QString name_;
    QString key_;
    qint64 mask_ = 0;
    qint64 tag_ = 0;
};
