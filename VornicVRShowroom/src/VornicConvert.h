#pragma once

// Conversions between the Qt value types of the user interface and the core library's values.

#include <QColor>
#include <QString>
#include <QUuid>

#include "VornicColor.h"
#include "VornicString.h"
#include "VornicUUID.h"

namespace Vornic
{

class CVornicConvert
{
public:
	static CVornicString QStringToCVornicString(const QString& text);
	static QString CVornicStringToQString(const CVornicString& text);
	static CVornicUUID QtToVornic(const QUuid& uuid);
	static QUuid VornicToQt(const CVornicUUID& uuid);
	static QColor CVornicColorToQColor(const CVornicColor& color);
	static CVornicColor QColorToCVornicColor(const QColor& color);
};

// Short forms of the two string conversions, which file and network code makes on nearly every line.
inline QString Q(const CVornicString& text)
{
	return CVornicConvert::CVornicStringToQString(text);
}

inline CVornicString V(const QString& text)
{
	return CVornicConvert::QStringToCVornicString(text);
}

} // namespace Vornic
