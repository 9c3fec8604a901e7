/*
 * Starts the showroom and turns what the user opened into command-line options. RunShowroom first
 * separates tool commands, which get a plain QCoreApplication, from the windowed start. In the
 * windowed start, event() records an opened file or link in the application object, an invitation
 * argument can fill the same fields, and RewriteArguments turns those fields into options for the
 * command line handler. The content folder is prepared before the handler acts on them. The
 * recorded name and its three flags are the shared state, so pending events must be processed
 * before they are read.
 */
#include "VornicVRShowroomApplication.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QSettings>
#include <QStyleFactory>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <cstdlib>
#include <list>

#include "VornicBranding.h"
#include "VornicCommandLineHandler.h"
#include "VornicConvert.h"
#include "VornicFile.h"
#include "VornicShowroomPlatform.h"

using Vornic::CVornicBranding;
using Vornic::CVornicConvert;
using Vornic::CVornicFile;

namespace
{

// Qt ends the program with an abort (status 134) when no window system can be reached. While the
// application is being made that end becomes one line saying what is missing, and status 1.
QtMessageHandler g_handlerBeforeStart = nullptr;

// DISPLAY takes precedence when both variables are set: with DISPLAY=:0 the reason names :0
// whatever WAYLAND_DISPLAY holds. A variable that is set but empty counts as unset.
QString NoDisplayLine()
{
	const QByteArray x11 = qgetenv("DISPLAY");
	const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
	QString reason;
	if (x11.isEmpty() && wayland.isEmpty())
		reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
	else if (!x11.isEmpty())
		reason = "the display DISPLAY=" + QString::fromLocal8Bit(x11) + " cannot be opened";
	else
		reason = "the display WAYLAND_DISPLAY=" + QString::fromLocal8Bit(wayland) + " cannot be opened";
	return "The showroom needs a display to open packages, links and the viewer: " + reason +
		" (tool commands such as -v and -p run without one)";
}

// Non-fatal messages go on to the handler that was installed before, so ordinary start-up logging
// is unchanged. A fatal one does not return from here, because Qt would abort the process
// afterwards.
void MessageWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
	if (type != QtFatalMsg)
	{
		if (g_handlerBeforeStart)
			g_handlerBeforeStart(type, context, message);
		else
			std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
		return;
	}
	std::fprintf(stderr, "%s\n", NoDisplayLine().toLocal8Bit().constData());
	// _Exit does not flush the stdio streams, so the line is pushed out first.
	std::fflush(stderr);
	// The application object is still half built, so the process ends without running static
	// destructors or exit handlers.
	std::_Exit(1);
}

} // namespace

namespace Vornic
{

CVornicVRShowroomApplication::CVornicVRShowroomApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

QString CVornicVRShowroomApplication::RepairLostColon(QString text)
{
	if (text.contains("http//"))
		text.replace("http//", "http://");
	else if (text.contains("https//"))
		text.replace("https//", "https://");
	else if (text.contains("ftp//"))
		text.replace("ftp//", "ftp://");
	return text;
}

// Handles the system's file-open event, then passes every event on to QApplication.
bool CVornicVRShowroomApplication::event(QEvent* event)
{
	if (event->type() == QEvent::FileOpen)
	{
		auto* open = static_cast<QFileOpenEvent*>(event);
		// Cleared first, so that a link opened earlier cannot leave its kind on the file or link
		// opened now.
		m_oldUrl = m_invite = m_portal = false;
		QString name = open->file();
		// An event without a local file carries a URL. A local file leaves all three flags false,
		// which RewriteArguments later turns into "-l".
		if (name.isEmpty())
		{
			name = open->url().toString(QUrl::FullyEncoded);
			if (name.contains("vornicvr://", Qt::CaseInsensitive))
				m_oldUrl = true;
			else if (name.contains("vornicinvite://", Qt::CaseInsensitive))
				m_invite = true;
			else if (name.contains("vornic://", Qt::CaseInsensitive))
				m_portal = true;
		}
		m_fileName = RepairLostColon(name);
	}
	return QApplication::event(event);
}

// Builds the list from the back by inserting at the front. With {"prog", "-x"}, the file "a.pkg"
// and no flag set, the steps give {"a.pkg", "-x"}, then {"-l", "a.pkg", "-x"}, then {"prog", "-l",
// "a.pkg", "-x"}. If several flags are set, oldUrl wins over invite and invite over portal. A
// portal link goes in without an option.
QList<QString> CVornicVRShowroomApplication::RewriteArguments(const QList<QString>& arguments, const QString& fileName, bool oldUrl,
	bool invite, bool portal)
{
	if (fileName.isEmpty())
		return arguments;
	QList<QString> list = arguments;
	const QString program = list.isEmpty() ? QString() : list.first();
	if (!list.isEmpty())
		list.removeFirst();
	list.insert(0, fileName);
	if (oldUrl)
		list.insert(0, "-dl");
	else if (invite)
		list.insert(0, "-invite");
	else if (!portal)
		list.insert(0, "-l");
	list.insert(0, program);
	return list;
}

// Looks at index 1 alone, as index 0 is the program name; an invitation further back stays in the
// list. When it returns false, neither parameter has been changed.
bool CVornicVRShowroomApplication::TakeInvitationArgument(QList<QString>& arguments, QString& link)
{
	if (arguments.size() < 2 || !arguments[1].contains("vornicinvite://", Qt::CaseInsensitive))
		return false;
	link = RepairLostColon(arguments.takeAt(1));
	return true;
}

int RunShowroom(int argc, char** argv)
{
	// Converted by hand because QCoreApplication::arguments() needs an application object, and
	// which kind to create depends on these values.
	QList<QString> raw;
	for (int i = 0; i < argc; ++i)
		raw.append(QString::fromLocal8Bit(argv[i]));

	// Tool commands run without a window, so they need no display.
	if (CVornicCommandLineHandler::IsToolCommand(raw))
	{
		QCoreApplication application(argc, argv);
		CVornicCommandLineHandler::getInstance(QCoreApplication::arguments(), true)->handleArguments();
		return 1;
	}

	g_handlerBeforeStart = qInstallMessageHandler(MessageWhileStarting);
	CVornicVRShowroomApplication application(argc, argv);
	// The special handler covers the constructor alone; from here a fatal message is treated as
	// usual again.
	qInstallMessageHandler(g_handlerBeforeStart);
	QApplication::setStyle(QStyleFactory::create("Fusion"));
	QFile style(":/VornicCustomizedUI/Resources/VornicMainStyle.qss");
	QString sheet;
	if (style.open(QIODevice::ReadOnly))
		sheet = QString::fromLatin1(style.readAll());
	application.setStyleSheet(sheet);

	QList<QString> list = QCoreApplication::arguments();
	CVornicCommandLineHandler::getInstance(list, false);
	// Delivers a waiting file-open event to event(), so that the file name tested below is already
	// filled in.
	QCoreApplication::processEvents();
	QString link;
	// A file or link that came by event takes precedence; the argument is then left in the list.
	if (application.getFileName().isEmpty() && CVornicVRShowroomApplication::TakeInvitationArgument(list, link))
	{
		application.setFileName(link);
		application.setIsOldURL(false);
		application.setIsInvite(true);
		application.setIsVRPortal(false);
	}
	list = CVornicVRShowroomApplication::RewriteArguments(list, application.getFileName(), application.isOldURL(),
		application.isInvite(), application.isVRPortal());
	CVornicCommandLineHandler* handler = CVornicCommandLineHandler::getInstance(list, true);
	// Runs before the arguments are handled, so that a package or link is opened with the content
	// folder already in place.
	updateDataFolder();
	handler->handleArguments();
	return QApplication::exec();
}

} // namespace Vornic

namespace Vornic
{

// Decides between a first run, an update and nothing to do. With the data initialised and "1.0"
// recorded, a bundle "1.0" returns false at once, while "1.1" is an update. The test is for
// difference, so an older bundle triggers it as well.
bool UpdateContentFolder(const QString& installation, const QString& content, const QString& bundleVersion, QSettings& settings)
{
	// The flag alone is not enough: if the content folder or its "Local Catalogs" has been
	// removed, this counts as a first run again.
	const bool initialised = settings.value("DataInitialized", false).toBool() && QFileInfo(content).isDir() &&
		QFileInfo::exists(content + "/Local Catalogs");
	const bool update = initialised && settings.value("Version").toString() != bundleVersion;
	if (initialised && !update)
		return false;
	// Without installation data there is nothing to populate from.
	if (!QFileInfo(installation).isDir())
		return false;

	std::vector<Vornic::CVornicString> shared;
	CVornicFile::GetFoldersInDirectory(CVornicConvert::QStringToCVornicString(installation + "/Shared Packages/"), shared);
	// Removes just the shared packages that the installation also has, so no outdated files remain
	// inside them after the copy. Other packages in the content folder are kept.
	for (const Vornic::CVornicString& name : shared)
		CVornicFile::DeleteDir(CVornicConvert::QStringToCVornicString(content + "/Shared Packages/" + CVornicConvert::CVornicStringToQString(name)), false);
	if (update)
		CVornicFile::DeleteDir(CVornicConvert::QStringToCVornicString(content + "/VR Viewer/"), false);

	// Captures the paths by value, so the worker thread has its own copies.
	auto copy = [installation, content]() {
		return CVornicFile::DirectoryCopy(CVornicConvert::QStringToCVornicString(installation),
			CVornicConvert::QStringToCVornicString(content), {}, {});
	};
	bool copied = false;
	// Widgets need a QApplication. Under a plain QCoreApplication the copy runs directly on the
	// calling thread.
	if (qobject_cast<QApplication*>(QCoreApplication::instance()))
	{
		QProgressDialog dialog;
		dialog.setWindowTitle(QCoreApplication::translate("QObject", "Loading"));
		// An empty range makes the bar a busy indicator, as the copy reports no progress.
		dialog.setRange(0, 0);
		dialog.setCancelButton(nullptr);
		dialog.setModal(true);
		QFutureWatcher<bool> watcher;
		QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &dialog, &QDialog::accept);
		watcher.setFuture(QtConcurrent::run(copy));
		if (!watcher.isFinished())
			dialog.exec();
		// The dialog may be closed before the copy ends, which does not stop the copy, so its end
		// is awaited before the result is read.
		watcher.waitForFinished();
		copied = watcher.result();
	}
	else
		copied = copy();
	if (!copied)
	{
		qWarning() << "The showroom data could not be copied into" << content;
		// The settings stay untouched after a failure, so the next start tries the copy again.
		return false;
	}
	if (!update)
		settings.setValue("DataInitialized", true);
	settings.setValue("Version", bundleVersion);
	return true;
}

} // namespace Vornic

void updateDataFolder()
{
	CVornicBranding* branding = CVornicBranding::getInstance();
	const QString organisation = QString::fromStdString(branding->getString(CVornicBranding::OrganizationName));
	const QString application = QString::fromStdString(branding->getString(CVornicBranding::ApplicationName));
	QString sub = "/data";
	if (organisation == "Vornic")
		sub += "/Showroom";
	// absolutePath() resolves the "..": a program in /opt/show/bin gives /opt/show, and the data
	// is looked for below /opt/show/Resources.
	const QString contents = QDir(QCoreApplication::applicationDirPath() + "/..").absolutePath();
	const QString installation = contents + "/Resources" + sub;
	const QString defaultContent = Vornic::ShowroomPlatform::DefaultContentFolder(organisation, application, sub);
	QSettings settings(QSettings::UserScope, organisation, application);
	const QString content = settings.value("ContentDirectory", defaultContent).toString();
	// A fresh account gets its content folder at once, even where no installation data fills it.
	QDir().mkpath(content);

	const Vornic::CVornicString textures = CVornicConvert::QStringToCVornicString(content + "/Imported_Textures");
	if (CVornicFile::DirectoryExists(textures))
		CVornicFile::DeleteDir(textures, false);

	QString bundleVersion;
	Vornic::ShowroomPlatform::ReadBundleInformation("Version", bundleVersion);
	// With this file beside the program, the recorded version stands in for the bundle's. The two
	// then compare equal, so an initialised folder is not updated, while a first run still copies.
	if (organisation == "Vornic" && QFileInfo::exists(QCoreApplication::applicationDirPath() + "/VornicTessary.exe"))
		bundleVersion = settings.value("Version").toString();

	Vornic::UpdateContentFolder(installation, content, bundleVersion, settings);
}
