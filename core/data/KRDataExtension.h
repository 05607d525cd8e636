#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QVariant>

// Keyed archives of plain values (dictionaries with string keys, arrays, strings, numbers, data,
// dates): a signed CBOR document. Used by the fan set's speed dictionary.
class KRDataExtension {
public:
    enum class ArchiveClass { Dictionary, Array, String, Number, Data, Date };

    // The value unarchived from the data, accepting only the given classes at every level (a
    // dictionary's keys are part of the dictionary); null on any error, not reported.
    static QVariant toObjectOfClasses(const QByteArray& data, const QSet<ArchiveClass>& classes);
    // An archive of the value; null when it holds something that cannot be archived.
    static QByteArray archivedDataWithObject(const QVariant& object);
};
