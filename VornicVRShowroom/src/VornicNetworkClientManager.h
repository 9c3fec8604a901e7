#pragma once

// The showroom's process-wide network client: owner of the one access manager through which the
// download traffic goes.

#include <QObject>

class QNetworkAccessManager;

namespace Vornic
{

class CVornicNetworkClientManager : public QObject
{
	Q_OBJECT
public:
	static CVornicNetworkClientManager* getInstance();
	QNetworkAccessManager* GetNetworkAccessManager() const { return m_manager; }

private:
	CVornicNetworkClientManager();
	static CVornicNetworkClientManager* m_Instance;
	QNetworkAccessManager* m_manager = nullptr;
};

} // namespace Vornic
