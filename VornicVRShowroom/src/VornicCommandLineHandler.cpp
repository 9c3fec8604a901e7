#include "VornicCommandLineHandler.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <cctype>
#include <cstdio>
#include <unistd.h>

#include "VornicBranding.h"
#include "VornicConfinedPath.h"
#include "VornicConvert.h"
#include "VornicDownloadJob.h"
#include "VornicFile.h"
#include "VornicJsonReader.h"
#include "VornicNetworkDownloadService.h"
#include "VornicRestAPI.h"
#include "VornicSavedFile.h"
#include "VornicShowroomMessages.h"
#include "VornicShowroomLimits.h"
#include "VornicShowroomPlatform.h"
#include "VornicUUID.h"
#include "VornicVRShowroomData.h"
#include "VornicVRShowroomDownloadProgressBar.h"
#include "VornicViewerLauncher.h"
#include "VornicZDecoder.h"

using Vornic::CVornicBranding;
using Vornic::CVornicConvert;
using Vornic::CVornicFile;

namespace
{

bool m_downloadingViewer = false;

constexpr int kViewerTimeLimitMs = 60000;

QString Branding(CVornicBranding::String key)
{
	return QString::fromStdString(CVornicBranding::getInstance()->getString(key));
}

void PrintLine(const QString& text)
{
	std::printf("%s\n", text.toUtf8().constData());
	std::fflush(stdout);
}

QPixmap ViewerSplash()
{
	return Vornic::CVornicViewerLauncher::SplashImage(Branding(CVornicBranding::ViewerSplashShowroom));
}

QString ExecutableFolder()
{
	return QCoreApplication::applicationDirPath();
}

QString NewUuidText()
{
	Vornic::CVornicUUID uuid;
	uuid.Generate();
	return CVornicConvert::CVornicStringToQString(static_cast<Vornic::CVornicString>(uuid));
}

QString TempRoot()
{
	return CVornicConvert::CVornicStringToQString(CVornicFile::TheTempFolderName());
}

void RepairLostColon(QString& link)
{
	if (link.contains("http//"))
		link.replace("http//", "http://");
	else if (link.contains("https//"))
		link.replace("https//", "https://");
	else if (link.contains("ftp//"))
		link.replace("ftp//", "ftp://");
}

// Names that go into the self-extracting configuration must not break its quoted lines.
bool IsSafeConfigName(const QString& name)
{
	return !name.contains('"') && !name.contains('\n') && !name.contains('\r');
}

// The download-check key that the web service shares with the viewer. A user setting of the same
// name overrides it; an empty setting counts as none.
constexpr const char* kBuiltInCanDownloadSecretKey =
	"Vq7Hk2LmN9pR4sT6wX8yZ1aB3cD5eF7gJ0hK2mP4rS6tU8vW1xY3zA5bC7dE9fG2hJ4kL6mN8pQ0rS2tU4vW6xY8zA1bC3dE5fG7hJ9kL1mN3pQ5rS7tU9vW";

QString CanDownloadSecretKey()
{
	CVornicBranding* branding = CVornicBranding::getInstance();
	QSettings settings(QSettings::UserScope, QString::fromStdString(branding->getString(CVornicBranding::OrganizationName)),
		QString::fromStdString(branding->getString(CVornicBranding::ApplicationName)));
	const QString configured = settings.value("CanDownloadSecretKey").toString();
	return configured.isEmpty() ? QString::fromLatin1(kBuiltInCanDownloadSecretKey) : configured;
}

// The link as it was written (scheme and host keep their case), with every character that a URL
// cannot hold as it stands percent-encoded: delimiters and existing escapes stay.
QString FullyEncodedKeepingCase(const QString& link)
{
	static const QByteArray kept = "-._~:/?#[]@!$&'()*+,;=";
	const QByteArray bytes = link.toUtf8();
	QByteArray out;
	for (qsizetype i = 0; i < bytes.size(); ++i)
	{
		const char c = bytes[i];
		const bool escape = c == '%' && i + 2 < bytes.size() && std::isxdigit(static_cast<unsigned char>(bytes[i + 1])) &&
			std::isxdigit(static_cast<unsigned char>(bytes[i + 2]));
		if (std::isalnum(static_cast<unsigned char>(c)) || kept.contains(c) || escape)
			out += c;
		else
		{
			out += '%';
			out += QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0').toUpper();
		}
	}
	return QString::fromLatin1(out);
}

QString ViewerOutOfDateQuestion()
{
	return QCoreApplication::translate("CVornicCommandLineHandler",
		"Vornic VR Viewer is out of date, would you like to update it and complete the exporting process?");
}

} // namespace

CVornicCommandLineHandler* CVornicCommandLineHandler::m_instance = nullptr;

CVornicCommandLineHandler::CVornicCommandLineHandler(QList<QString> arguments) : QObject(nullptr)
{
	if (arguments.isEmpty())
	{
		m_mainWindow = true;
		return;
	}
	m_arguments = arguments;
	m_packageDownloadRunning = false;
	const QString folder = ExecutableFolder();
	m_installationFiles.append(folder + "/" + Branding(CVornicBranding::ShowroomExecutableName) + ".exe");
	static const char* const names[] = {"/api-ms-win-core-file-l1-2-0.dll", "/api-ms-win-core-file-l2-1-0.dll",
		"/api-ms-win-core-localization-l1-2-0.dll", "/api-ms-win-core-processthreads-l1-1-1.dll",
		"/api-ms-win-core-synch-l1-2-0.dll", "/api-ms-win-core-timezone-l1-1-0.dll", "/api-ms-win-crt-conio-l1-1-0.dll",
		"/api-ms-win-crt-convert-l1-1-0.dll", "/api-ms-win-crt-environment-l1-1-0.dll", "/api-ms-win-crt-filesystem-l1-1-0.dll",
		"/api-ms-win-crt-heap-l1-1-0.dll", "/api-ms-win-crt-locale-l1-1-0.dll", "/api-ms-win-crt-math-l1-1-0.dll",
		"/api-ms-win-crt-multibyte-l1-1-0.dll", "/api-ms-win-crt-private-l1-1-0.dll", "/api-ms-win-crt-process-l1-1-0.dll",
		"/api-ms-win-crt-runtime-l1-1-0.dll", "/api-ms-win-crt-stdio-l1-1-0.dll", "/api-ms-win-crt-string-l1-1-0.dll",
		"/api-ms-win-crt-time-l1-1-0.dll", "/api-ms-win-crt-utility-l1-1-0.dll", "/msvcp140.dll", "/plugins", "/qt.conf",
		"/Qt6Core.dll", "/Qt6Gui.dll", "/Qt6Network.dll", "/Qt6Widgets.dll", "/VornicCore.dll", "/VornicBranding.dll",
		"/ucrtbase.dll", "/vcruntime140.dll", "/libcrypto-3-x64.dll", "/libssl-3-x64.dll"};
	for (const char* name : names)
		m_installationFiles.append(folder + QString::fromLatin1(name));
}

CVornicCommandLineHandler* CVornicCommandLineHandler::getInstance(QList<QString> arguments, bool replace)
{
	if (m_instance && !replace)
		return m_instance;
	if (m_instance)
	{
		delete m_instance;
		m_instance = nullptr;
	}
	m_instance = new CVornicCommandLineHandler(arguments);
	return m_instance;
}

namespace
{
// The single-instance segment, held for the life of the process.
QSharedMemory& InstanceMemory()
{
	static QSharedMemory memory;
	return memory;
}
} // namespace

CVornicCommandLineHandler* CVornicCommandLineHandler::getInstance()
{
	return m_instance;
}

void CVornicCommandLineHandler::EndProcess(int code)
{
	std::fflush(nullptr);
	// The process ends without running destructors: release the instance segment first, so that
	// it does not outlive the process.
	if (InstanceMemory().isAttached())
		InstanceMemory().detach();
	::_exit(code);
}

bool CVornicCommandLineHandler::IsToolCommand(const QList<QString>& arguments)
{
	int index = 1;
	if (arguments.size() > 1 && arguments[1] == "-see")
		index = 2;
	if (arguments.size() <= index)
		return false;
	// Everything that does not open a package, a link or the viewer is a tool command.
	const QString argument = arguments[index];
	if (argument.contains("vornicvr://", Qt::CaseInsensitive) || argument.contains("vornic://", Qt::CaseInsensitive) ||
		argument.contains("vornicinvite://", Qt::CaseInsensitive) ||
		argument.endsWith(".vrpackage", Qt::CaseInsensitive))
		return false;
	static const QStringList launching {"-l", "-load-package", "-dl", "-download-load-package", "-transfer", "-invite"};
	return !launching.contains(argument.toLower());
}

bool CVornicCommandLineHandler::IsRunning()
{
	const QString key = Branding(CVornicBranding::ApplicationName);
	QSharedMemory& memory = InstanceMemory();
	memory.setKey(key);
	if (memory.create(static_cast<qsizetype>(key.size()), QSharedMemory::ReadWrite))
		return false;
	if (memory.attach(QSharedMemory::ReadWrite))
		memory.detach();
	if (memory.create(static_cast<qsizetype>(key.size()), QSharedMemory::ReadWrite))
		return false;
	qDebug() << "Can't start more than one app instance.";
	return true;
}

void CVornicCommandLineHandler::StartViewer(const QString& viewer, const QList<QString>& viewerArguments)
{
	m_viewerProcess = Vornic::CVornicViewerLauncher::Start(viewer, viewerArguments, ViewerSplash(), nullptr, QString(), kViewerTimeLimitMs);
}

QString CVornicCommandLineHandler::InstalledViewerOrEnd()
{
	const QString viewer = getUnrealViewerPath();
	if (viewer.isEmpty() || !QFileInfo::exists(viewer))
	{
		ShowroomMessages::Show(QMessageBox::Critical, "Vornic VR Viewer", "Vornic VR Viewer is not installed.", QMessageBox::Ok, QMessageBox::Ok);
		EndProcess(1);
	}
	return viewer;
}

namespace
{
// The options of the command line, for the usage text.
struct OptionRow
{
	const char* names;
	const char* arguments;
	const char* meaning;
};

constexpr OptionRow kOptions[] = {
	{"(none)", "", "start the viewer"},
	{"<file>.vrpackage", "", "open the package in the viewer"},
	{"-l, -load-package", "<file>", "open the package in the viewer"},
	{"-dl, -download-load-package", "<link>", "download the package, then open it"},
	{"vornicvr://..., vornic://...", "", "follow a package or portal link"},
	{"-invite", "<link>", "join the invitation in the viewer"},
	{"-v, -version", "", "print the highest package version this release opens"},
	{"-registration-name", "", "print the edition's registration name"},
	{"-p, -pkg-version", "<file>", "print the package's version"},
	{"-c, -create-config", "<config> <package>", "write a self-extracting configuration"},
	{"-a, -create-archive", "<archive> <files...>", "create an archive of the files"},
	{"-e, -create-exe", "<exe> -c <config> -a <archive>", "assemble a self-extracting executable"},
	{"-g, -generate-exe", "<package> <exe>", "turn a package into a self-extracting executable"},
	{"-transfer", "<file>", "start with the file to transfer"},
	{"-h, -help, --help", "", "print this list"},
};
} // namespace

void CVornicCommandLineHandler::PrintUsage()
{
	PrintLine(QStringLiteral("Vornic VR Showroom " VORNIC_SHOWROOM_VERSION));
	PrintLine("Usage: VornicVRShowroom [option] [arguments]");
	for (const OptionRow& row : kOptions)
		PrintLine(QString("  %1 %2").arg(QString::fromLatin1(row.names) + " " + QString::fromLatin1(row.arguments), -48).arg(QString::fromLatin1(row.meaning)));
}

void CVornicCommandLineHandler::handleArguments()
{
	const bool tool = IsToolCommand(m_arguments);
	if (!tool && IsRunning())
	{
		ShowroomMessages::Show(QMessageBox::Critical, "Error!", "Another Instance of Vornic Showroom is Running", QMessageBox::Ok,
			QMessageBox::Ok);
		EndProcess(1);
	}
	if (m_arguments.size() <= 1 || m_mainWindow)
	{
		StartViewer(InstalledViewerOrEnd(), {});
		EndProcess(0);
	}
	m_mainWindow = false;
	if (m_arguments[1] == "-see")
	{
		m_selfExtracting = true;
		m_arguments.removeFirst();
	}
	const qsizetype n = m_arguments.size();
	if (n < 2)
		EndProcess(0);

	// Schemes are compared without regard to case; links keep their own case.
	const QString original = m_arguments[1];
	const bool packageLink = original.contains("vornicvr://", Qt::CaseInsensitive);
	const bool portalLink = !packageLink && original.contains("vornic://", Qt::CaseInsensitive);
	QString command = original;
	if (!packageLink && !portalLink)
		command = command.toLower();

	auto argument = [&](qsizetype i) { return i < n ? m_arguments[i] : QString(); };

	// A portal link that happens to end in ".vrpackage" is a link, not a local file: it goes to the
	// link row below.
	if (command.endsWith(".vrpackage", Qt::CaseInsensitive) && !packageLink && !portalLink)
	{
		QFile package(m_arguments[1]);
		loadPackageFile(package, false, {});
		return;
	}
	if (command == "-l" || command == "-load-package")
	{
		if (n < 3)
		{
			PrintLine("Must specify Package file to load");
			EndProcess(1);
		}
		QFile package(argument(2));
		loadPackageFile(package, false, {});
		return;
	}
	if (command == "-dl" || command == "-download-load-package" || packageLink)
	{
		if (n >= 3)
			m_downloadUrl = argument(2);
		else if (packageLink)
			m_downloadUrl = original;
		else
		{
			PrintLine("Must specify Package file to load");
			EndProcess(1);
		}
		SendCanDownload(m_downloadUrl);
		return;
	}
	if (portalLink)
	{
		// The viewer gets the link as it was written, fully encoded (a QUrl would lower-case its
		// scheme and host).
		const QUrl link(command, QUrl::TolerantMode);
		if (link.host().contains("riziziri.launch", Qt::CaseInsensitive))
		{
			StartViewer(InstalledViewerOrEnd(), {"-protocol=" + FullyEncodedKeepingCase(original)});
			EndProcess(0);
		}
		const auto answer = ShowroomMessages::Show(QMessageBox::Question,
			QCoreApplication::translate("CVornicCommandLineHandler", "Vornic VR Viewer"),
			QCoreApplication::translate("CVornicCommandLineHandler",
				"Vornic VR Viewer is out of date, would you like to update it latest version?"),
			QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
		if (answer != QMessageBox::Yes)
		{
			qDebug() << "No was clicked";
			EndProcess(1);
		}
		if (!downloadUnrealViewer())
			EndProcess(1);
		return;
	}
	if (command == "-v" || command == "-version")
	{
		showVersionNumber();
		EndProcess(0);
	}
	if (command == "-h" || command == "-help" || command == "--help")
	{
		PrintUsage();
		EndProcess(0);
	}
	if (command == "-registration-name")
	{
		PrintLine(Branding(CVornicBranding::ShowroomRegistrationName));
		EndProcess(0);
	}
	if (command == "-p" || command == "-pkg-version")
	{
		if (n < 3)
		{
			PrintLine("Must specify Package file to get package version");
			EndProcess(1);
		}
		QFile package(argument(2));
		if (!package.exists())
		{
			std::fprintf(stderr, "The package does not exist.\n");
			EndProcess(1);
		}
		const int version = readPackageVersion(package);
		qDebug() << version;
		if (version <= 0)
			std::fprintf(stderr, "%s records no package version: it is no package archive, or its JSON record names no "
								 "version of its scene resource.\n",
				QFileInfo(package).absoluteFilePath().toLocal8Bit().constData());
		EndProcess(version > 0 ? 0 : 1);
	}
	if (command == "-c" || command == "-create-config")
	{
		if (n < 4)
		{
			PrintLine("Must specify path to config file to create.");
			EndProcess(1);
		}
		// The new configuration replaces an existing one whole; a failed write keeps it.
		QFile configuration(argument(2));
		QFile package(argument(3));
		EndProcess(createExeConfigFile(configuration, package) ? 0 : 1);
	}
	if (command == "-a" || command == "-create-archive")
	{
		if (n < 3)
		{
			PrintLine("Must specify path to archive file to create");
			EndProcess(1);
		}
		// Whatever the files and the name, 7-Zip makes the archive; it replaces an earlier one only
		// once it is written whole.
		QFile archive(argument(2));
		EndProcess(create7zArchive(archive, m_arguments.mid(3)) ? 0 : 1);
	}
	if (command == "-e" || command == "-create-exe")
	{
		if (n < 3)
		{
			PrintLine("Must specify path to exe, path to config and path to archive to create.");
			EndProcess(1);
		}
		auto valueAfter = [&](const QString& option) {
			const qsizetype at = m_arguments.indexOf(option);
			return at >= 0 && at + 1 < n ? m_arguments[at + 1] : QString();
		};
		QFile executable(argument(2));
		QFile configuration(valueAfter("-c"));
		QFile archive(valueAfter("-a"));
		EndProcess(createSelfExtractingExe(executable, configuration, archive) ? 0 : 1);
	}
	if (command == "-g" || command == "-generate-exe")
	{
		if (n < 4)
		{
			PrintLine("Must specify Package file and exe file to create exe");
			EndProcess(1);
		}
		QFile package(argument(2));
		QFile executable(argument(3));
		if (!package.exists())
		{
			std::fprintf(stderr, "The package does not exist.\n");
			EndProcess(1);
		}
		const bool result = generateExeFromPackage(package, executable);
		qDebug() << (result ? "true" : "false");
		EndProcess(result ? 0 : 1);
	}
	if (command == "-transfer")
	{
		if (n < 3)
			EndProcess(0);
		m_transferredFile = argument(2);
		m_mainWindow = true;
		return;
	}
	if (command == "-invite")
	{
		const QUrl link(argument(2), QUrl::TolerantMode);
		if (n < 3 || !link.isValid())
			EndProcess(0);
		const QString invite = QUrlQuery(link).queryItemValue("invite", QUrl::FullyEncoded);
		StartViewer(InstalledViewerOrEnd(), {"-invite=" + invite});
		EndProcess(0);
	}
	if (command == "-initialize" || command == "-uninitialize" || command == "-t" || command == "-test")
		EndProcess(0);

	std::fprintf(stderr, "Unknown option: %s (--help lists the options)\n", m_arguments[1].toUtf8().constData());
	EndProcess(1);
}

QString CVornicCommandLineHandler::getUnrealViewerPath()
{
	// The bundle information names the viewer; otherwise a viewer beside the showroom (a build or
	// an installation of both), the one in the content folder, and the system-wide one, in order.
	QString path;
	if (!Vornic::ShowroomPlatform::ReadBundleInformation("RIZiziriExe", path))
	{
		path = Vornic::ShowroomPlatform::ViewerBesideShowroom();
		if (path.isEmpty())
			path = CVornicVRShowroomData::GetInstance(nullptr)->GetContentDirectory() + Branding(CVornicBranding::ViewerRelativePath);
		if (!QFileInfo::exists(path))
			path = Branding(CVornicBranding::ViewerInstallPath);
	}
	// A path where nothing is installed is not written: here the last fallback is a macOS folder,
	// which would only mislead; the caller says that the viewer is missing.
	if (QFileInfo::exists(path))
		qDebug() << path;
	return path;
}

void CVornicCommandLineHandler::loadPackageFile(QFile& package, bool, QList<QString> extraArguments)
{
	// Relative paths and bare names are the caller's: they are made absolute against the working
	// folder before the viewer, which runs elsewhere, is given them (the file was looked for there;
	// a bare name taken from the executable's folder would name another file, or none).
	const QString absolute = QDir::cleanPath(QFileInfo(package.fileName()).absoluteFilePath());
	if (!package.exists())
	{
		const QString text = "The Package is not exist in the given path.";
		ShowroomMessages::Show(QMessageBox::Critical, "Failed", text, QMessageBox::Ok, QMessageBox::Ok, "No package file at " + absolute + ".");
		PrintLine(text);
		// Nothing is left to do and no window is open: the showroom ends with a failure.
		EndProcess(1);
	}
	m_packagePath = absolute;
	qDebug() << m_packagePath;

	const QString viewer = getUnrealViewerPath();
	const bool present = !viewer.isEmpty() && QFileInfo::exists(viewer);
	if (present)
	{
		QFile local(m_packagePath);
		if (showVersionNumber() >= readPackageVersion(local))
		{
			QList<QString> viewerArguments {"-scene=" + m_packagePath, "-sm"};
			viewerArguments.append(extraArguments);
			StartViewer(viewer, viewerArguments);
			if (m_selfExtracting)
				Vornic::CVornicViewerLauncher::WaitForEnd(m_viewerProcess);
			EndProcess(0);
		}
		if (m_selfExtracting)
		{
			if (!downloadUnrealViewer())
				EndProcess(1);
			return;
		}
		const auto answer = ShowroomMessages::Show(QMessageBox::Question, "Vornic VR Viewer", ViewerOutOfDateQuestion(),
			QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
		if (answer != QMessageBox::Yes)
		{
			qDebug() << "No was clicked";
			EndProcess(1);
		}
		if (!downloadUnrealViewer())
			EndProcess(1);
		return;
	}

	CVornicBranding* branding = CVornicBranding::getInstance();
	QSettings system(QSettings::SystemScope, QString::fromStdString(branding->getString(CVornicBranding::OrganizationName)),
		QString::fromStdString(branding->getString(CVornicBranding::ApplicationName)));
	const QString installDir = system.value("InstallDir").toString();
	qDebug() << installDir;
	bool downloading = false;
	if (!installDir.isEmpty() && QFileInfo(installDir).isDir())
	{
		const auto answer = ShowroomMessages::Show(QMessageBox::Question, "Vornic VR Viewer", ViewerOutOfDateQuestion(),
			QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
		if (answer != QMessageBox::Yes)
		{
			qDebug() << "No was clicked";
			EndProcess(1);
		}
		qDebug() << "Yes was clicked";
		downloading = downloadUnrealViewer();
	}
	else if (m_selfExtracting)
		downloading = downloadUnrealViewer();
	if (!downloading)
	{
		// Nothing more can happen for this package: say so and end.
		std::fprintf(stderr, "Vornic VR Viewer is not installed.\n");
		EndProcess(1);
	}
}

void CVornicCommandLineHandler::SendCanDownload(QString url)
{
	if (url.contains("lms_offline=1"))
	{
		downloadAndLoadPackageFile(m_downloadUrl, false);
		return;
	}
	// Only a leading scheme is taken off (in any case): a link that merely carries "vornicvr://"
	// further on, in its query say, would otherwise lose the first characters of its own address.
	if (url.startsWith("vornicvr://", Qt::CaseInsensitive))
		url.remove(0, 11);
	CVornicRestAPI* rest = CVornicRestAPI::getInstance(nullptr);
	m_canDownloadConnection = connect(rest, &CVornicRestAPI::CanDownloadFinished, this, &CVornicCommandLineHandler::OnCanDownload);
	m_networkErrorConnection = connect(rest, &CVornicRestAPI::NetworkError, this, &CVornicCommandLineHandler::OnNetworkingError);
	rest->SendCanDownloadRequest(CanDownloadSecretKey(), url);
}

void CVornicCommandLineHandler::OnCanDownload(bool allowed, QString message)
{
	disconnect(m_canDownloadConnection);
	disconnect(m_networkErrorConnection);
	if (allowed)
	{
		downloadAndLoadPackageFile(m_downloadUrl, false);
		return;
	}
	ShowroomMessages::Show(QMessageBox::Critical, "Failed to Access The file!", message, QMessageBox::Ok, QMessageBox::Ok);
	// Nothing is left to do and no window is open: the showroom ends rather than wait in its event
	// loop for ever.
	EndProcess(1);
}

void CVornicCommandLineHandler::OnNetworkingError(QString message)
{
	disconnect(m_canDownloadConnection);
	disconnect(m_networkErrorConnection);
	// The REST client's text already leaves out the credentials of the address.
	const auto answer = ShowroomMessages::Show(QMessageBox::Critical, "Network Error", message + ", try again ?",
		QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
	if (answer != QMessageBox::Yes)
	{
		qDebug() << "No was clicked";
		EndProcess(1);
	}
	SendCanDownload(m_downloadUrl);
}

void CVornicCommandLineHandler::downloadAndLoadPackageFile(QString url, bool)
{
	RepairLostColon(url);
	// A leading scheme only, as for the can-download question.
	if (url.startsWith("vornicvr://", Qt::CaseInsensitive))
		url.remove(0, 11);
	if (url.contains("?"))
		ApplyLearningLaunchLink(url);
	m_packagePath = TempRoot() + "Shared Packages/" + NewUuidText() + ".vrpackage";
	Vornic::CVornicDownloadJob* job = Vornic::CVornicNetworkDownloadService::getInstance()->download(
		CVornicConvert::QStringToCVornicString(m_packagePath), CVornicConvert::QStringToCVornicString(url), this,
		SLOT(downloadCompleted(bool, QString)));
	m_packageDownloadRunning = true;
	m_progressDialog =
		new CVornicVRShowroomDownloadProgressBar(QCoreApplication::translate("CVornicCommandLineHandler", "Package"), nullptr);
	connect(job, &Vornic::CVornicDownloadJob::progress, m_progressDialog, &CVornicVRShowroomDownloadProgressBar::progress);
	connect(job, &Vornic::CVornicDownloadJob::operationEnded, m_progressDialog, &QDialog::accept);
	connect(m_progressDialog, &CVornicVRShowroomDownloadProgressBar::cancel_downloads, job, &Vornic::CVornicDownloadJob::on_cancel);
	m_progressDialog->show();
}

QString CVornicCommandLineHandler::ViewerInstallerPathFor(const QString& address)
{
	// The installer is fetched over https only, into a fresh folder that only this user can open.
	if (QUrl(address).scheme().toLower() != "https")
		return QString();
	const QString folder = CVornicConvert::CVornicStringToQString(CVornicFile::CreateTempFolder());
	QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
	return folder + "/Vornic_VR_Viewer_Latest_Version.pkg";
}

bool CVornicCommandLineHandler::downloadUnrealViewer()
{
	if (m_downloadingViewer)
		return false;
	QString address = Branding(CVornicBranding::ViewerDownloadLink);
	if (address.isEmpty())
		address = "https://downloads.vornic.example/viewer/Vornic_VR_Viewer_latest.pkg";
	m_viewerInstallerPath = ViewerInstallerPathFor(address);
	if (m_viewerInstallerPath.isEmpty())
	{
		std::fprintf(stderr, "The viewer installer address is not an https address.\n");
		return false;
	}
	Vornic::CVornicDownloadJob* job = Vornic::CVornicNetworkDownloadService::getInstance()->download(
		CVornicConvert::QStringToCVornicString(m_viewerInstallerPath), CVornicConvert::QStringToCVornicString(address), this,
		SLOT(downloadCompleted(bool, QString)));
	m_progressDialog =
		new CVornicVRShowroomDownloadProgressBar("Vornic VR Viewer <font style=\"font-size:11px\">(Only for the first Time)</font>", nullptr);
	connect(job, &Vornic::CVornicDownloadJob::progress, m_progressDialog, &CVornicVRShowroomDownloadProgressBar::progress);
	connect(job, &Vornic::CVornicDownloadJob::operationEnded, m_progressDialog, &QDialog::accept);
	connect(m_progressDialog, &CVornicVRShowroomDownloadProgressBar::cancel_downloads, job, &Vornic::CVornicDownloadJob::on_cancel);
	m_progressDialog->show();
	return true;
}

void CVornicCommandLineHandler::downloadCompleted(bool success, QString message)
{
	if (m_downloadingViewer)
		return;
	auto* job = qobject_cast<Vornic::CVornicDownloadJob*>(sender());
	if (!success)
	{
		qDebug() << message;
		if (job && m_packageDownloadRunning)
		{
			m_packageDownloadRunning = false;
			ShowroomMessages::Show(QMessageBox::Critical, "Download Failed",
				QCoreApplication::translate("QObject",
					"<font color = black><p>Downloading This package failed, please try again. </p></font>"),
				QMessageBox::Ok, QMessageBox::Ok);
		}
		else if (job)
			QDesktopServices::openUrl(QUrl(Branding(CVornicBranding::WebSite)));
		EndProcess(1);
	}
	QCoreApplication::processEvents();
	if (!job)
		return;
	if (m_packageDownloadRunning)
	{
		m_packageDownloadRunning = false;
		if (m_progressDialog)
			m_progressDialog->accept();
		QFile package(m_packagePath);
		loadPackageFile(package, false, m_viewerExtraArguments);
		return;
	}
	// The viewer installer: it is run only when the update answer carries a SHA-256 that matches it,
	// and this flow has none, so it is never run here; the user is told where it was saved.
	m_downloadingViewer = true;
	if (m_progressDialog)
		m_progressDialog->accept();
	ShowroomMessages::Show(QMessageBox::Information, "Vornic VR Viewer",
		"The Vornic VR Viewer installer was saved to " + m_viewerInstallerPath + ". Install it, then open the package again.",
		QMessageBox::Ok, QMessageBox::Ok);
	EndProcess(1);
}

void CVornicCommandLineHandler::OnStarted()
{
}

void CVornicCommandLineHandler::ApplyLearningLaunchLink(QString& link)
{
	if (!link.contains('?'))
		return;
	const QStringList pieces = link.split('?');
	const QUrlQuery query(pieces.value(1));
	if (!query.hasQueryItem("tcapi") || query.queryItemValue("tcapi") != "true")
		return;
	m_viewerExtraArguments.append("-tcapi");
	auto item = [&](const char* key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
	const QString endpoint = item("endpoint");
	const QString auth = item("auth");
	const QString actor = item("actor");
	const QString registration = item("registration");
	const QString context = item("context");
	const QString guid = item("guid").remove('"');
	const QString lessonGuid = item("lesson_guid").remove('"');

	const QString folder = CVornicConvert::CVornicStringToQString(CVornicFile::CreateTempFolder());
	QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
	const QString path = folder + "/" + NewUuidText() + ".json";
	QJsonObject extra;
	if (query.queryItemValue("lms_offline") == "1")
	{
		extra.insert("lms_offline", true);
		extra.insert("lesson_title", item("lesson_title"));
	}
	WritexAPIJsonData(path, endpoint, auth, actor, registration, context, guid, lessonGuid, extra);
	m_viewerExtraArguments.append("-tcjson=" + path);
	if (query.hasQueryItem("vrpackage"))
	{
		link = item("vrpackage");
		if (link.endsWith('/'))
			link.chop(1);
	}
}

void CVornicCommandLineHandler::WritexAPIJsonData(QString path, QString endpoint, QString auth, QString actor, QString registration,
	QString context, QString guid, QString lessonGuid, QJsonObject extra)
{
	QJsonObject record = extra;
	const QJsonDocument actorDocument = QJsonDocument::fromJson(actor.toUtf8());
	if (!actorDocument.isNull())
		record.insert("actor", actorDocument.object());
	const QJsonDocument contextDocument = QJsonDocument::fromJson(context.toUtf8());
	if (!contextDocument.isNull())
		record.insert("context", contextDocument.object());
	record.insert("registration", registration);
	record.insert("endpoint", endpoint);
	record.insert("auth", auth);
	record.insert("pkg_guid", guid);
	record.insert("lesson_guid", lessonGuid);
	VornicSavedFile::Save(path, QJsonDocument(record).toJson(QJsonDocument::Compact), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The version command and the load flow print the highest package version this release opens, the
// number alone on its line: export scripts read it to decide whether a package can be opened. The
// system's own version is in the usage text.
int CVornicCommandLineHandler::showVersionNumber()
{
	PrintLine(QString::number(kViewerVersion));
	return kViewerVersion;
}

int CVornicCommandLineHandler::readPackageVersion(QFile& package)
{
	const Vornic::CVornicString archive = CVornicConvert::QStringToCVornicString(QFileInfo(package).absoluteFilePath());
	std::vector<Vornic::CVornicString> entries;
	Vornic::CVornicZDecoder decoder;
	decoder.ListFiles(archive, entries, 0);
	QString entry;
	for (const Vornic::CVornicString& name : entries)
	{
		const QString text = CVornicConvert::CVornicStringToQString(name);
		if (text.endsWith(".json", Qt::CaseInsensitive))
		{
			entry = text;
			break;
		}
	}
	if (entry.isEmpty() || entry.contains(':') || VornicConfinedPath::Normalised(entry).isEmpty())
		return 0;
	// The entry goes to a fresh file of its own, read and removed again.
	const QString target = CVornicConvert::CVornicStringToQString(CVornicFile::GetTempFullFileName(Vornic::CVornicString(L"json")));
	if (!decoder.ExtractSpecificFile(CVornicConvert::QStringToCVornicString(entry), archive, CVornicConvert::QStringToCVornicString(target)))
	{
		QFile::remove(target);
		return 0;
	}
	QFile file(target);
	QByteArray bytes;
	const qint64 maxBytes = Vornic::ShowroomLimits::PackageRecordMaxBytes.GetBytes();
	if (file.size() > maxBytes)
		qWarning().noquote() << QStringLiteral("The package's record is larger than %1 bytes and is not read").arg(maxBytes);
	else if (file.open(QIODevice::ReadOnly))
		bytes = file.readAll();
	file.close();
	QFile::remove(target);
	return bytes.isEmpty() ? 0 : CVornicJsonReader::readPackageVersion(bytes);
}

bool CVornicCommandLineHandler::createExeConfigFile(QFile& configuration, QFile& package)
{
	const QString original = package.fileName();
	const QString name = QFileInfo(original).fileName();
	const QString program = Branding(CVornicBranding::ShowroomExecutableName);
	if (!IsSafeConfigName(name) || !IsSafeConfigName(program))
	{
		std::fprintf(stderr, "The package name cannot be written into the configuration.\n");
		return false;
	}
	package.setFileName(name);
	QByteArray text;
	text += ";!@Install@!UTF-8!\n";
	text += "Title=\"Vornic VR Viewer\"\n";
	text += "BeginPrompt=\"View Vornic VR Model?\"\n";
	text += "RunProgram=\"" + program.toUtf8() + ".exe -see -l " + name.toUtf8() + "\"\n";
	text += "InstallPath=\"C:\\Install\"\n";
	text += ";!@InstallEnd@!\n";
	const bool written = VornicSavedFile::Save(configuration.fileName(), text);
	package.setFileName(QFileInfo(original).absoluteFilePath());
	return written;
}

QString CVornicCommandLineHandler::SevenZipProgram() const
{
	const QString beside = ExecutableFolder() + "/7z.exe";
	if (QFileInfo(beside).isFile())
		return beside;
	return QStandardPaths::findExecutable("7z");
}

QString CVornicCommandLineHandler::SfxModulePath() const
{
	const QString beside = ExecutableFolder() + "/7zS.sfx";
	if (QFileInfo(beside).isFile())
		return beside;
	// Debian's console self-extracting module stands in where the Windows one is absent.
	const QString debian = "/usr/lib/p7zip/7zCon.sfx";
	return QFileInfo(debian).isFile() ? debian : beside;
}

bool CVornicCommandLineHandler::create7zArchive(QFile& archive, QList<QString> files)
{
	if (!files.contains(Branding(CVornicBranding::ShowroomExecutableName) + ".exe"))
		files.append(m_installationFiles);
	const QString program = SevenZipProgram();
	if (program.isEmpty())
	{
		std::fprintf(stderr, "The 7-Zip console program was not found.\n");
		return false;
	}
	// 7-Zip adds to an archive that exists and takes the format from the name's extension: it
	// writes a fresh part file beside the archive that ends as the archive's name does, which takes
	// the archive's place only once written whole, so a failed run keeps an earlier archive.
	const QString target = archive.fileName();
	const QString suffix = QFileInfo(target).suffix();
	const QString part = VornicSavedFile::PartFileOf(target) + (suffix.isEmpty() ? QString() : "." + suffix);
	QFile::remove(part);
	QList<QString> arguments {"a", part};
	// Names that start with '-' would read as switches; "--" ends the switches.
	arguments.append("--");
	arguments.append(files);
	QProcess process;
	// Its listing and its warnings about absent installation files are of no use to the caller.
	process.setStandardOutputFile(QProcess::nullDevice());
	process.setStandardErrorFile(QProcess::nullDevice());
	process.start(program, arguments);
	// 7-Zip reports files it could not find as a warning (1); the archive is written.
	const bool written = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
		(process.exitCode() == 0 || process.exitCode() == 1) && QFileInfo(part).isFile();
	if (written && VornicSavedFile::MoveIntoPlace(part, target))
		return true;
	QFile::remove(part);
	return false;
}

bool CVornicCommandLineHandler::createSelfExtractingExe(QFile& executable, QFile& configuration, QFile& archive)
{
	QFile module(SfxModulePath());
	if (!module.open(QIODevice::ReadOnly) || !configuration.open(QIODevice::ReadOnly) || !archive.open(QIODevice::ReadOnly))
	{
		std::fprintf(stderr, "The self-extracting module, the configuration or the archive cannot be read.\n");
		module.close();
		configuration.close();
		archive.close();
		return false;
	}
	// Written beside the target and renamed over it once whole: a failed write keeps the
	// executable made before.
	QSaveFile output(executable.fileName());
	if (!output.open(QIODevice::WriteOnly))
		return false;
	bool ok = true;
	for (QFile* part : {&module, &configuration, &archive})
	{
		while (ok && !part->atEnd())
		{
			const QByteArray block = part->read(1 << 16);
			if (block.isEmpty() || output.write(block) != block.size())
				ok = false;
		}
		part->close();
	}
	if (ok)
		output.setPermissions(output.permissions() | QFileDevice::ExeOwner);
	else
		output.cancelWriting();
	return output.commit() && ok;
}

bool CVornicCommandLineHandler::generateExeFromPackage(QFile& package, QFile& executable)
{
	const QFileInfo info(package);
	const QString copyPath = info.absolutePath() + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".vrpackage";
	if (!QFile::copy(info.absoluteFilePath(), copyPath))
		return false;
	// The working copy beside the package goes whatever happens next.
	const auto assemble = [&]() {
		QFile copy(copyPath);
		QFile configuration(TempRoot() + "config.txt");
		if (configuration.exists())
			configuration.remove();
		if (!createExeConfigFile(configuration, copy))
			return false;
		QFile archive(TempRoot() + "archive.7z");
		if (archive.exists())
			archive.remove();
		return create7zArchive(archive, {copyPath}) && createSelfExtractingExe(executable, configuration, archive);
	};
	const bool assembled = assemble();
	QFile::remove(copyPath);
	return assembled;
}
