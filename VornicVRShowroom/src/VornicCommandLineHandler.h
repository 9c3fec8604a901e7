#pragma once

// The showroom's dispatcher: interprets the command line, runs tool commands and ends the
// process, or starts a download flow that the event loop carries on.

#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class QProcess;
class CVornicVRShowroomDownloadProgressBar;

class CVornicCommandLineHandler : public QObject
{
	Q_OBJECT
public:
	// The highest package version this release's viewer opens.
	static constexpr int kViewerVersion = 160005;

	explicit CVornicCommandLineHandler(QList<QString> arguments);

	static CVornicCommandLineHandler* getInstance(QList<QString> arguments, bool replace);
	static CVornicCommandLineHandler* getInstance();

	void handleArguments();
	bool IsRunning();
	QString getTransferedFile() const { return m_transferredFile; }
	bool loadMainGui() const { return m_mainWindow; }

	// Whether the command (argument 1, after "-see") is a tool command that runs without a
	// window; such commands need no widget application.
	static bool IsToolCommand(const QList<QString>& arguments);

	QString getUnrealViewerPath();

	void loadPackageFile(QFile& package, bool unused, QList<QString> extraArguments);
	void SendCanDownload(QString url);
	void OnCanDownload(bool allowed, QString message);
	void OnNetworkingError(QString message);
	void downloadAndLoadPackageFile(QString url, bool unused);
	bool downloadUnrealViewer();
	// Where the viewer installer from this address is saved: a fresh private folder; empty when
	// the address is not https.
	static QString ViewerInstallerPathFor(const QString& address);

	// The learning launch step: may add viewer arguments, write a launch record and replace the
	// link by the package address it carries.
	void ApplyLearningLaunchLink(QString& link);
	void WritexAPIJsonData(QString path, QString endpoint, QString auth, QString actor, QString registration, QString context,
		QString guid, QString lessonGuid, QJsonObject extra);

	// Prints the showroom's version as users read it and the package versions it opens; answers
	// the highest package version.
	int showVersionNumber();
	// The options, one line each.
	static void PrintUsage();
	int readPackageVersion(QFile& package);
	bool createExeConfigFile(QFile& configuration, QFile& package);
	bool create7zArchive(QFile& archive, QList<QString> files);
	bool createSelfExtractingExe(QFile& executable, QFile& configuration, QFile& archive);
	bool generateExeFromPackage(QFile& package, QFile& executable);

	QList<QString> arguments() const { return m_arguments; }
	QList<QString> viewerExtraArguments() const { return m_viewerExtraArguments; }
	QList<QString> installationFiles() const { return m_installationFiles; }
	QString packagePath() const { return m_packagePath; }
	bool isSelfExtracting() const { return m_selfExtracting; }
	CVornicVRShowroomDownloadProgressBar* progressDialog() const { return m_progressDialog; }

	// Flushes the standard streams and ends the process at once with the code.
	[[noreturn]] static void EndProcess(int code);

public slots:
	void downloadCompleted(bool success, QString message);
	void OnStarted();

private:
	void StartViewer(const QString& viewer, const QList<QString>& viewerArguments);
	// The viewer's path when it is installed; otherwise says so and ends the process (code 1).
	QString InstalledViewerOrEnd();
	QString SevenZipProgram() const;
	QString SfxModulePath() const;

	static CVornicCommandLineHandler* m_instance;

	QList<QString> m_arguments;
	QList<QString> m_viewerExtraArguments;
	QList<QString> m_installationFiles;
	QString m_packagePath;
	QString m_downloadUrl;
	bool m_packageDownloadRunning = false;
	QProcess* m_viewerProcess = nullptr;
	QString m_viewerInstallerPath;
	bool m_selfExtracting = false;
	CVornicVRShowroomDownloadProgressBar* m_progressDialog = nullptr;
	QString m_transferredFile;
	bool m_mainWindow = false;
	QMetaObject::Connection m_canDownloadConnection;
	QMetaObject::Connection m_networkErrorConnection;
};
