#pragma once

// The showroom's application object and start-up: files and links handed over by the
// operating system become options, and the content folder is populated from the installation.

#include <QApplication>
#include <QList>
#include <QString>

class QSettings;

namespace Vornic
{

class CVornicVRShowroomApplication : public QApplication
{
	Q_OBJECT
public:
	CVornicVRShowroomApplication(int& argc, char** argv);

	bool event(QEvent* event) override;

	QString getFileName() const { return m_fileName; }
	void setFileName(QString name) { m_fileName = name; }
	bool isOldURL() const { return m_oldUrl; }
	bool isInvite() const { return m_invite; }
	bool isVRPortal() const { return m_portal; }
	void setIsOldURL(bool v) { m_oldUrl = v; }
	void setIsInvite(bool v) { m_invite = v; }
	void setIsVRPortal(bool v) { m_portal = v; }

	// The argument list with the opened file or link and its option put in front of the
	// remaining arguments.
	static QList<QString> RewriteArguments(const QList<QString>& arguments, const QString& fileName, bool oldUrl, bool invite, bool portal);
	// On Linux the desktop hands a link over as the first argument instead of a file-open event:
	// an invitation link there is taken out of the list and becomes the opened link, as the
	// event would have made it. True when one was taken.
	static bool TakeInvitationArgument(QList<QString>& arguments, QString& link);
	// Puts back the colon of a web address that lost it ("https//" -> "https://").
	static QString RepairLostColon(QString text);

private:
	QString m_fileName;
	bool m_oldUrl = false;
	bool m_invite = false;
	bool m_portal = false;
};

// Runs the showroom from its entry point; returns the process exit code.
int RunShowroom(int argc, char** argv);

// Populates the content folder from the installation data on the first run, or again when the
// bundle version changed; true when it copied. The settings record the state.
bool UpdateContentFolder(const QString& installation, const QString& content, const QString& bundleVersion, QSettings& settings);

} // namespace Vornic

// Prepares the content folder: removes imported textures and copies the installation data on
// the first run and after a new version was installed.
void updateDataFolder();
