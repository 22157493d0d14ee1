#pragma once
// A pasteboard in memory, with the moves of other applications played by the test.
#include "platform/Pasteboard.h"

class MemoryPasteboard : public Pasteboard
{
public:
    Snapshot contents;
    bool ours = false;
    bool secret = false; // the last write carried the transient marker
    bool snapshotFails = false;
    bool delivered = false; // another application read our last write
    int restores = 0;

    // Another application copies something.
    void copyElsewhere(const Snapshot& s)
    {
        contents = s;
        ours = false;
        secret = false;
        delivered = false;
        ++m_changes;
    }
    // The paste target reads the text, as it does on the paste chord.
    std::optional<QString> read()
    {
        delivered = ours;
        return text();
    }
    static Snapshot plain(const QString& text)
    {
        return {{{QStringLiteral("text/plain"), text.toUtf8()}}};
    }

    std::optional<Snapshot> snapshot() override
    {
        if (snapshotFails)
            return std::nullopt;
        return contents;
    }
    void setTransientText(const QString& text) override
    {
        write(plain(text));
        secret = true;
    }
    void setText(const QString& text) override { write(plain(text)); }
    void restore(const Snapshot& s) override
    {
        write(s);
        ++restores;
    }
    qint64 changeCount() const override { return m_changes; }
    bool ownsContents() const override { return ours; }
    bool contentsDelivered() const override { return delivered; }
    std::optional<QString> text() const override
    {
        for (const auto& [format, bytes] : contents.formats) {
            if (format == u"text/plain")
                return QString::fromUtf8(bytes);
        }
        return std::nullopt;
    }

private:
    void write(const Snapshot& s)
    {
        contents = s;
        ours = true;
        secret = false;
        delivered = false;
        ++m_changes;
    }
    qint64 m_changes = 0;
};
