#include "VornicNetworkClientManager.h"

#include <QNetworkAccessManager>

namespace Vornic
{

CVornicNetworkClientManager* CVornicNetworkClientManager::m_Instance = nullptr;

CVornicNetworkClientManager* CVornicNetworkClientManager::getInstance()
{
	if (!m_Instance)
		m_Instance = new CVornicNetworkClientManager();
	return m_Instance;
}

CVornicNetworkClientManager::CVornicNetworkClientManager() : QObject(nullptr)
{
	m_manager = new QNetworkAccessManager(this);
}

} // namespace Vornic
