/*
 * Makes, stores, finds and compares the one-time attach tokens. A host makes one with NewHostToken
 * and may write it with WriteHostToken to the file HostTokenFile names; a teach server gets it
 * back with HostTokenFor, from its environment first and the file second. SameToken compares two
 * tokens without stopping at the first differing character.
 */
#include "dbus/HostToken.h"

#include "services/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::dbus {

namespace {

constexpr size_t kTokenBytes = 16;
constexpr size_t kTokenFileLimit = 256;

QString RuntimeFolder()
{
    // Only an absolute XDG_RUNTIME_DIR is used; a relative or empty one falls back to the location
    // Qt picks.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith(QLatin1Char('/')))
        return runtime;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

} // namespace

QString NewHostToken()
{
    unsigned char bytes[kTokenBytes] = {};
    size_t got = 0;
    // getrandom may return fewer bytes than asked, so the loop collects until all 16 are filled;
    // an interrupted call is retried, while an error or a zero-length read gives "" and never a
    // partial token.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        got += static_cast<size_t>(n);
    }
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes), int(sizeof bytes)).toHex());
}

QString HostTokenFile(const QString &busName)
{
    QString name = busName;
    // Characters other than letters, digits, '.', '-' and '_' become '_', so a bus name cannot add
    // folders to the path: "a/b" gives "a_b".
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-')
            && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    // One file per bus as well: hosts of the same name on different session buses (one per
    // login, or per test) keep their tokens apart.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    uint64_t hash = 14695981039346656037ull;
    // A 64-bit xor-and-multiply hash of the address bytes, written in hex, tells session buses
    // apart without putting the address itself into the file name.
    for (char c : address) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return RuntimeFolder() + QStringLiteral("/korvel/host-") + name + QLatin1Char('-')
        + QString::number(hash, 16) + QStringLiteral(".token");
}

bool WriteHostToken(const QString &file, const QString &token, std::string &error)
{
    const QByteArray folder = QFile::encodeName(file.left(file.lastIndexOf(QLatin1Char('/'))));
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + folder.toStdString() + ": " + std::strerror(errno);
        return false;
    }
    struct stat info = {};
    // lstat, not stat, so a link to a folder fails the directory test; the folder must belong to
    // the effective user and grant nothing to group or others.
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        error = folder.toStdString() + " is not a folder of our own that only we can read";
        return false;
    }
    const QByteArray path = QFile::encodeName(file);
    ::unlink(path.constData()); // a link or an older token goes; the new file is made afresh
    const int fd
        = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + path.toStdString() + ": " + std::strerror(errno);
        return false;
    }
    const QByteArray bytes = token.toLatin1();
    // A short write counts as a failure.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    if (!written)
        error = "cannot write " + path.toStdString();
    return written;
}

QString HostTokenFor(const QString &busName)
{
    const QString given = qEnvironmentVariable(kHostTokenVariable);
    if (!given.isEmpty())
        return given;
    const std::string path = QFile::encodeName(HostTokenFile(busName)).toStdString();
    std::string bytes;
    if (ReadFileContents(path, bytes, nullptr, kTokenFileLimit, false) != FileRead::Read)
        return {};
    struct stat info = {};
    // The file must be owned by the effective user; a file of anyone else gives no token.
    if (::lstat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid())
        return {};
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())).trimmed();
}

bool SameToken(const QString &a, const QString &b)
{
    // An empty first token never matches, so "" is never accepted as a token; different lengths
    // fail at once.
    if (a.isEmpty() || a.size() != b.size())
        return false;
    ushort differ = 0;
    // All character pairs are xored and or-ed together, so the loop always runs the full length
    // and only the end result shows a difference.
    for (qsizetype i = 0; i < a.size(); ++i)
        differ |= a[i].unicode() ^ b[i].unicode();
    return differ == 0;
}

} // namespace korvel::dbus
