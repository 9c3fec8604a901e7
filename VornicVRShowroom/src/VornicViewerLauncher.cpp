/*
 * Launches a viewer as a detached process and keeps a splash picture up during its first moments.
 * Start leaves the process id as a property on the QProcess it returns; IsRunning and WaitForEnd
 * depend on it, because Qt does not track the state of a detached program. The other helpers turn
 * a bundle folder into its program and back, and load the splash picture.
 */
#include "VornicViewerLauncher.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSplashScreen>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{

// A splash whose show event skips the splash screen's own handling, so showing it never waits
// for the window system.
class CVornicImmediateSplash : public QSplashScreen
{
public:
	CVornicImmediateSplash(QScreen* screen, const QPixmap& pixmap, Qt::WindowFlags flags) : QSplashScreen(screen, pixmap, flags) {}
	~CVornicImmediateSplash() override = default;

protected:
	bool event(QEvent* e) override
	{
		if (e->type() == QEvent::Show)
			return QWidget::event(e);
		return QSplashScreen::event(e);
	}
};

// Set only after a successful launch; when absent it reads as 0, which IsRunning takes as not
// running.
const char* const kPidProperty = "vornicViewerPid";

} // namespace

namespace Vornic
{

QString CVornicViewerLauncher::BundlePathFor(const QString& executable)
{
	const qsizetype at = executable.lastIndexOf(".app/Contents/MacOS/");
	if (at < 0)
		return executable;
	// The 4 characters kept are ".app": "/Apps/Show.app/Contents/MacOS/Show" gives
	// "/Apps/Show.app".
	return executable.left(at + 4);
}

QString CVornicViewerLauncher::ExecutableFor(const QString& viewerPath)
{
	const QFileInfo info(viewerPath);
	if (!info.isDir())
		return viewerPath;
	const QDir programs(viewerPath + "/Contents/MacOS");
	// Sorting by name makes the choice repeatable; without an executable here the path is returned
	// as given.
	for (const QFileInfo& entry : programs.entryInfoList(QDir::Files | QDir::Executable, QDir::Name))
		return entry.absoluteFilePath();
	return viewerPath;
}

QPixmap CVornicViewerLauncher::SplashImage(const QString& path)
{
	const QFileInfo info(path);
	QPixmap twin;
	if (twin.load(info.path() + "/" + info.completeBaseName() + "@2x." + info.suffix()))
	{
		twin.setDevicePixelRatio(2.0);
		return twin;
	}
	QPixmap plain;
	plain.load(path);
	return plain;
}

bool CVornicViewerLauncher::IsRunning(const QProcess* process)
{
	if (!process)
		return false;
	if (process->state() != QProcess::NotRunning)
		return true;
	const qint64 pid = process->property(kPidProperty).toLongLong();
	// kill treats 0 and negative ids as process groups, so they must not reach it.
	if (pid <= 0)
		return false;
	// Signal 0 delivers nothing and only tests existence; EPERM means the process exists but may
	// not be signalled.
	return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void CVornicViewerLauncher::WaitForEnd(const QProcess* process)
{
	if (!process)
		return;
	// The viewer was started detached, so it is no child to wait for: a process descriptor
	// becomes readable when it ends. Where the kernel has none, its state is looked at in turn.
	const qint64 pid = process->property(kPidProperty).toLongLong();
	if (process->state() == QProcess::NotRunning && pid > 0)
	{
		const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
		if (descriptor >= 0)
		{
			pollfd ended {descriptor, POLLIN, 0};
			while (::poll(&ended, 1, -1) < 0 && errno == EINTR)
			{
			}
			::close(descriptor);
			return;
		}
	}
	while (IsRunning(process))
		QThread::msleep(100);
}

QProcess* CVornicViewerLauncher::Start(const QString& executable, const QList<QString>& arguments, const QPixmap& splash,
	QObject* parent, const QString& workingFolder, int timeLimitMs)
{
	CVornicImmediateSplash* splashWindow = nullptr;
	// Widgets need a QApplication; under any other application object the viewer starts without a
	// splash.
	if (qobject_cast<QApplication*>(QCoreApplication::instance()))
	{
		QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
		if (!screen)
			screen = QGuiApplication::primaryScreen();
		QPixmap picture = splash;
		if (screen && !picture.isNull())
		{
			// An 800 x 400 twin with ratio 2.0 has a logical size of 400 x 200: at screen ratio 1
			// it is scaled down to 400 pixels wide, at ratio 2 it keeps its 800.
			const qreal ratio = screen->devicePixelRatio();
			const QSizeF logical = picture.deviceIndependentSize();
			const int width = static_cast<int>(std::lround(logical.width() * ratio));
			const int height = static_cast<int>(std::lround(logical.height() * ratio));
			if (picture.width() > width)
				picture = picture.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
			picture.setDevicePixelRatio(ratio);
		}
		splashWindow = new CVornicImmediateSplash(screen, picture, Qt::WindowStaysOnTopHint);
		splashWindow->show();
		QCoreApplication::processEvents();
	}

	auto* process = new QProcess(parent);
	if (!workingFolder.isEmpty())
		process->setWorkingDirectory(workingFolder);
	process->setProgram(ExecutableFor(executable));
	process->setArguments(arguments);
	qint64 pid = 0;
	if (process->startDetached(&pid))
		process->setProperty(kPidProperty, pid);

	QElapsedTimer clock;
	clock.start();
	QEventLoop loop;
	QTimer tick;
	tick.setInterval(100);
	// The lower limit wins: 5000 ms ends at about 2000, 500 ms at about 500. After a failed launch
	// the first tick ends the loop.
	QObject::connect(&tick, &QTimer::timeout, &loop, [&]() {
		if (!IsRunning(process) || clock.elapsed() >= timeLimitMs || clock.elapsed() >= 2000)
			loop.quit();
	});
	tick.start();
	loop.exec();

	if (splashWindow)
	{
		splashWindow->close();
		delete splashWindow;
	}
	return process;
}

} // namespace Vornic
