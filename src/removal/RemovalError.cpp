/*
 * Builds the remover's errors in its own domain, each with the description the user sees, and
 * turns failures of the Trash and of moves into them. error gives the fixed text for each code.
 * notRecorded adds the record folder and the strerror text, and namesNotRead adds the folder's
 * name. fromTrashError and fromMoveErrno turn an ENOTSUP into NoSafeMove, turn only the Trash's
 * NotWritable into TrashNotWritable, and pass every other error through unchanged.
 */
#include "removal/RemovalError.h"

#include "platform/Trash.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The Trash's refusal, naming the item when its name is known.
QString trashNotWritableText(const QString &itemName)
{
    // An empty name, as error(TrashNotWritable) passes for lack of an item, gives the words "this
    // file"; any other name is shown in curly quotes.
    const QString item = itemName.isEmpty() ? u"this file"_s : u"\u201c%1\u201d"_s.arg(itemName);
    return u"The Trash could not be written, so %1 was not moved to it."_s.arg(item);
}

// The Trash of the item's volume may not be made or used by this user (a volume top only its
// owner may write): the way on is a deletion, which needs only the item's own folder.
QString noTrashForUserText(const QString &itemName)
{
    return u"The disk of \u201c%1\u201d has no Trash you may use, so it was not moved to the Trash. To delete it "
           u"for good instead, turn off \u201cMove to the Trash\u201d in Preferences."_s.arg(itemName);
}

// True only for a POSIX EACCES or EPERM. A null reason, which a Trash error without an underlying
// error gives, is false, so the general Trash text is used.
bool isRefusalOfThisUser(const RQError *reason)
{
    return reason && reason->domain() == QLatin1StringView(RQError::NSPOSIXErrorDomain)
        && (reason->code() == EACCES || reason->code() == EPERM);
}

} // namespace

RQError RemovalError::error(Code code, std::shared_ptr<const RQError> underlyingError)
{
    // The switch has no default, so a value outside the enum leaves the description empty.
    QString description;
    switch (code) {
    case ChangedAfterScan:
        description = u"The file changed after the scan, so it was not removed."_s;
        break;
    case KeptCopyWouldBeRemoved:
        description = u"The copy that stays would be removed too, so this file was not removed."_s;
        break;
    case KeptCopyGone:
        description = u"The copy that stays no longer exists, so this file was not removed."_s;
        break;
    case KeptCopyChanged:
        description = u"The copy that stays changed after the scan, so this file was not removed."_s;
        break;
    case TrashNotWritable:
        description = trashNotWritableText({});
        break;
    case NoSafeMove:
        description = u"The disk this file is on cannot move it without the risk of replacing another file, "
                      "so it was not removed."_s;
        break;
    case NamesNotRead:
        description = u"A folder holds names that the scan could not read, so this item was not removed."_s;
        break;
    case NotRecorded:
        description = u"The record of the files being removed could not be written, so this file was not "
                      u"removed."_s;
        break;
    }
    return RQError(QString::fromLatin1(errorDomain), code, description, std::move(underlyingError));
}

RQError RemovalError::notRecorded(int errnoValue, const QString &recordFolder)
{
    // The strerror text goes into the description, and the errno value is also kept as the
    // underlying POSIX error, so a caller can still test its code.
    const QString reason = QString::fromLocal8Bit(::strerror(errnoValue));
    const QString description = u"The record of the files being removed could not be written in %1 (%2), so this "
                                u"file was not removed."_s.arg(recordFolder, reason);
    return RQError(QString::fromLatin1(errorDomain), NotRecorded, description,
                   std::make_shared<const RQError>(RQError::posixError(errnoValue)));
}

RQError RemovalError::namesNotRead(const QString &folderPath)
{
    const QString description = u"\u201c%1\u201d holds names that are not valid UTF-8, which the scan could not read, "
                                u"so this item was not removed."_s.arg(QFileInfo(folderPath).fileName());
    return RQError(QString::fromLatin1(errorDomain), NamesNotRead, description);
}

RQError RemovalError::fromTrashError(const RQError &error, const QString &itemPath)
{
    const RQError *reason = error.underlyingError();
    // This test comes before the domain test, so an ENOTSUP under any error, from the Trash or
    // not, becomes NoSafeMove and the original error is dropped.
    if (reason && reason->domain() == QLatin1StringView(RQError::NSPOSIXErrorDomain) && reason->code() == ENOTSUP)
        return RemovalError::error(NoSafeMove);
    if (error.domain() != QLatin1StringView(Trash::errorDomain) || error.code() != Trash::NotWritable)
        return error;
    const QString itemName = QFileInfo(itemPath).fileName();
    // The reason is copied into a new shared error, so the returned error holds its own copy of
    // the underlying cause.
    return RQError(QString::fromLatin1(errorDomain), TrashNotWritable,
                   isRefusalOfThisUser(reason) ? noTrashForUserText(itemName) : trashNotWritableText(itemName),
                   reason ? std::make_shared<const RQError>(*reason) : nullptr);
}

RQError RemovalError::fromMoveErrno(int errnoValue, const QString &path)
{
    // Any other errno becomes a plain file-system error naming the path.
    return errnoValue == ENOTSUP ? error(NoSafeMove) : RQError::fileSystemError(errnoValue, path);
}
