#pragma once

// Starts the VR viewer behind a splash picture.

#include <QList>
#include <QPixmap>
#include <QString>

class QObject;
class QProcess;

namespace Vornic
{

class CVornicViewerLauncher
{
public:
	// Starts the viewer executable with the arguments (each handed over as its own argument, no
	// shell in between), detached so that it outlives the showroom. The splash stays up until the
	// viewer runs no more, the time limit is reached or 2000 ms have passed.
	static QProcess* Start(const QString& executable, const QList<QString>& arguments, const QPixmap& splash, QObject* parent,
		const QString& workingFolder, int timeLimitMs);
	static QPixmap SplashImage(const QString& path);

	// The program to run for a viewer path: the path itself, or for an application bundle
	// folder the first executable of its Contents/MacOS folder.
	static QString ExecutableFor(const QString& viewerPath);
	// The bundle path of an executable inside "<name>.app/Contents/MacOS/".
	static QString BundlePathFor(const QString& executable);
	// Whether the process that Start launched still runs.
	static bool IsRunning(const QProcess* process);
	// Waits, without limit, until the process that Start launched has ended.
	static void WaitForEnd(const QProcess* process);
};

} // namespace Vornic
