#include "VornicConfinedPath.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace VornicConfinedPath
{

bool IsSafeFileIdentifier(const QString& id)
{
	static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]+$"));
	return id != "." && id != ".." && allowed.match(id).hasMatch();
}

QString Normalised(const QString& relative)
{
	QString path = relative;
	path.replace('\\', '/');
	bool refused = path.startsWith('/') || QDir::isAbsolutePath(path) || (path.size() >= 2 && path[1] == ':');
	QStringList kept;
	for (const QString& step : path.split('/', Qt::SkipEmptyParts))
	{
		refused = refused || step == "..";
		for (const QChar c : step)
			refused = refused || c.unicode() < 0x20 || c.unicode() == 0x7f;
		if (step != ".")
			kept.append(step);
	}
	if (refused)
	{
		qWarning() << "refused a path that leaves its folder:" << relative;
		return QString();
	}
	return kept.join('/');
}

QString ResolveInside(const QString& base, const QString& relative)
{
	const QString inside = Normalised(relative);
	if (inside.isEmpty())
		return QString();
	return base.endsWith('/') ? base + inside : base + "/" + inside;
}

} // namespace VornicConfinedPath
