#pragma once

// Names that come from packages, catalogs and links, kept inside the folder they are meant for:
// the one check every showroom caller uses before such a name meets a folder.

#include <QString>

namespace VornicConfinedPath
{

// Whether an identifier may name a file or folder: letters, digits, '.', '_' and '-' only, and
// not "." or "..".
bool IsSafeFileIdentifier(const QString& id);

// The relative path normalised (backslashes become slashes, empty and "." steps go); empty for an
// empty, absolute or drive-letter path, a ".." step or a control character, with one warning line
// for a refused one.
QString Normalised(const QString& relative);

// The relative path resolved inside base as Normalised makes it; empty when it is refused.
QString ResolveInside(const QString& base, const QString& relative);

} // namespace VornicConfinedPath
