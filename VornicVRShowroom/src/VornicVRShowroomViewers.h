#pragma once

// One user a catalog is shared with.

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class CVornicVRShowroomViewers : public QObject
{
	Q_OBJECT
public:
	CVornicVRShowroomViewers() = default;

	void SetViewerFirstName(QString v) { m_firstName = v; }
	QString GetViewerFirstName() const { return m_firstName; }
	void SetViewerLastName(QString v) { m_lastName = v; }
	QString GetViewerLastName() const { return m_lastName; }
	void SetViewerEmail(QString v) { m_email = v; }
	QString GetViewerEmail() const { return m_email; }
	void SetIsANewAddedViewer(bool v) { m_newlyAdded = v; }
	bool GetIsANewAddedViewer() const { return m_newlyAdded; }

	// Kept in step with the data store's catalogs-to-viewers map.
	void SetViwerCatalogList(QString key, QList<QString> list);
	QList<QString> GetViwerCatalogList(QString key);

private:
	QString m_firstName;
	QString m_lastName;
	QString m_email;
	bool m_newlyAdded = false;
	QMap<QString, QList<QString>> m_mapCopy;
	QString m_currentKey;
	QList<QString> m_currentList;
};
