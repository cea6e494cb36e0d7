#pragma once

#include "platform/RQError.h"

#include <memory>

// The remover's own refusals: items it leaves in place so that no copy is lost and nothing the
// scan did not see is touched, or that it could not put where they were to go. The removal sheet
// shows their own descriptions; an underlying error, where there is one, says why.
class RemovalError final
{
public:
    static constexpr auto errorDomain = "com.rovaquin.kelmora.hs.fileremover";

    enum Code : qint64 {
        // The item is no longer what the scan saw: another object, kind, size or time, or a link
        // on the way to it.
        ChangedAfterScan = 1,
        // The copy that stays is in the list too, lies inside an item of it, or is the item.
        KeptCopyWouldBeRemoved = 2,
        // The copy that stays is gone.
        KeptCopyGone = 3,
        // The copy that stays is there but no longer what the scan saw.
        KeptCopyChanged = 4,
        // The item's Trash could not be made or written, so the item was not moved. Where this user
        // may not make or use one there, the text says so and how to delete the item instead.
        TrashNotWritable = 5,
        // The item's file system cannot move it without the risk of replacing another file at its
        // new place, so it was not moved.
        NoSafeMove = 6,
        // The record of where the removal moves items could not be written and synced, so the
        // item was not moved (notRecorded).
        NotRecorded = 7,
        // A folder (the item or its copy that stays) holds names that are not valid UTF-8, which
        // the scan could not read, so the item was not removed (namesNotRead).
        NamesNotRead = 8,
    };

    RemovalError() = delete;

    static RQError error(Code code, std::shared_ptr<const RQError> underlyingError = nullptr);
    // NotRecorded, its description saying where the record was to be written and why it could not.
    static RQError notRecorded(int errnoValue, const QString &recordFolder);
    // NamesNotRead, its description naming the folder at the path.
    static RQError namesNotRead(const QString &folderPath);
    // A Trash error for the item at the path: a trash that could not take the item becomes
    // TrashNotWritable, naming the item, with the trash's reason underneath; a move that could
    // not be made safely, NoSafeMove; any other failure of the item stays as it is.
    static RQError fromTrashError(const RQError &error, const QString &itemPath);
    // The failure of a move of the item at the path (an errno value of renameWithoutReplacing).
    static RQError fromMoveErrno(int errnoValue, const QString &path);
};
