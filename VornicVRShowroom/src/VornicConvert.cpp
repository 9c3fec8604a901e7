#include "VornicConvert.h"

#include <vector>

namespace Vornic
{

CVornicString CVornicConvert::QStringToCVornicString(const QString& text)
{
	std::vector<wchar_t> buffer(static_cast<size_t>(text.size()) + 1, 0);
	const qsizetype count = text.toWCharArray(buffer.data());
	buffer[static_cast<size_t>(count)] = 0;
	// The core string is zero-terminated: an embedded U+0000 ends it there.
	return CVornicString(static_cast<const wchar_t*>(buffer.data()));
}

QString CVornicConvert::CVornicStringToQString(const CVornicString& text)
{
	const wchar_t* wide = static_cast<const wchar_t*>(text);
	if (wide == nullptr)
		return QString();
	return QString::fromWCharArray(wide);
}

CVornicUUID CVornicConvert::QtToVornic(const QUuid& uuid)
{
	return CVornicUUID(QStringToCVornicString(uuid.toString(QUuid::WithBraces)));
}

QUuid CVornicConvert::VornicToQt(const CVornicUUID& uuid)
{
	const CVornicString text = static_cast<CVornicString>(uuid);
	return QUuid::fromString(CVornicStringToQString(text));
}

QColor CVornicConvert::CVornicColorToQColor(const CVornicColor& color)
{
	const int r = static_cast<int>(color.R() * 255.0);
	const int g = static_cast<int>(color.G() * 255.0);
	const int b = static_cast<int>(color.B() * 255.0);
	const int a = static_cast<int>(color.A() * 255.0);
	auto inRange = [](int v) { return v >= 0 && v <= 255; };
	// Negative fractions truncate toward zero, so test the sign of the source as well.
	if (!inRange(r) || !inRange(g) || !inRange(b) || !inRange(a) || color.R() < 0.0 || color.G() < 0.0 ||
		color.B() < 0.0 || color.A() < 0.0)
		return QColor();
	return QColor(r, g, b, a);
}

CVornicColor CVornicConvert::QColorToCVornicColor(const QColor& color)
{
	const QColor rgb = color.toRgb();
	return CVornicColor(rgb.red() / 255.0, rgb.green() / 255.0, rgb.blue() / 255.0, rgb.alpha() / 255.0);
}

} // namespace Vornic
