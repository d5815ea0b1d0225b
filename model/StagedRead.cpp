#include "model/StagedRead.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "formats/BmpReader.h"
#include "formats/IcoReader.h"
#include "model/MetafileFile.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

namespace {

// The first bytes of a file, extended on request up to the end of the file or the cap.
class Stages {
public:
    explicit Stages(QFile& file)
        : m_file(file)
        , m_end(std::min<std::uint64_t>(std::uint64_t(std::max<qint64>(file.size(), 0)),
                                        maxPictureFileBytes)) {}

    // Makes the bytes held reach `count`, or the end of the file or the cap when nearer. False when no
    // byte was added.
    bool reach(std::uint64_t count) {
        const auto wanted = qsizetype(std::min(count, m_end));
        const qsizetype held = m_bytes.size();
        if (wanted <= held)
            return false;
        m_bytes.resize(wanted);
        qsizetype at = held;
        while (at < wanted) {
            const qint64 got = m_file.read(m_bytes.data() + at, wanted - at);
            if (got < 0)
                throw Failure(std::string(Messages::streamRead));
            if (got == 0)
                break; // the file is shorter than it was when opened
            at += qsizetype(got);
        }
        m_bytes.resize(at);
        return at > held;
    }

    // The most bytes ever held: the file's size, or the cap when nearer. Reading towards what ends past it
    // would be in vain: what the reader takes whole is then refused from what is held, and pixels that
    // begin past it are not there to show.
    std::uint64_t limit() const { return m_end; }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(m_bytes.constData()), std::size_t(m_bytes.size())};
    }
    QByteArray take() { return std::move(m_bytes); }

private:
    QFile& m_file;
    std::uint64_t m_end;
    QByteArray m_bytes;
};

std::optional<formats::BytesNeeded> bytesNeeded(formats::PictureKind kind,
                                                std::span<const std::uint8_t> held) {
    switch (kind) {
    case formats::PictureKind::Bitmap:
        return formats::BmpReader::bytesNeeded(held);
    case formats::PictureKind::Icon:
        return formats::IcoReader::bytesNeeded(held);
    case formats::PictureKind::Metafile:
        return metafileBytesNeeded(held);
    }
    return std::nullopt;
}

template <class Asked> QByteArray readStages(QFile& file, Asked asked) {
    Stages in(file);
    // What the reader asks, until it asks nothing more, asks what the file cannot give, or gets nothing.
    while (const std::optional<formats::BytesNeeded> next = asked(in.bytes())) {
        if (next->ifReaching > in.limit() || !in.reach(next->upTo))
            break;
    }
    return in.take();
}

} // namespace

QByteArray readUsableBytes(QFile& file, formats::PictureKind kind) {
    return readStages(file, [kind](std::span<const std::uint8_t> held) { return bytesNeeded(kind, held); });
}

QByteArray readBitmapHeaders(QFile& file) {
    return readStages(file, formats::BmpReader::headerBytesNeeded);
}
