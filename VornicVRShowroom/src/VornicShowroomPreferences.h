#pragma once

// The showroom's user preferences, loaded with defaults and saved on request.

#include <QObject>
#include <QString>

class QWidget;

class CVornicShowroomPreferences : public QObject
{
	Q_OBJECT
public:
	static CVornicShowroomPreferences* getInstance();
	explicit CVornicShowroomPreferences(QWidget* parent = nullptr);

	bool getHelpDialogShowagain() const { return m_helpDialog; }
	void setHelpDialogShowagain(bool v) { m_helpDialog = v; }
	bool getRememberMe() const { return m_rememberMe; }
	void setRememberMe(bool v) { m_rememberMe = v; }
	QString getRememberMeData() const { return m_rememberMeData; }
	void setRememberMeData(QString v) { m_rememberMeData = v; }
	QString getPackingLocation() const { return m_packingLocation; }
	void setPackingLocation(QString v) { m_packingLocation = v; }
	QString getAddingNewResourceLocation() const { return m_newResourceLocation; }
	void setAddingNewResourceLocation(QString v) { m_newResourceLocation = v; }

	void SavePreferances();

private:
	static CVornicShowroomPreferences* m_instance;
	bool m_helpDialog = false;
	bool m_rememberMe = false;
	QString m_rememberMeData;
	QString m_packingLocation;
	QString m_newResourceLocation;
};
