/*
 * Keeps one shared handler, created during static initialisation, whose Wait returns at once until
 * SetInstance puts another handler in its place.
 */
#include "VornicSystemHandler.h"

namespace Vornic
{

CVornicSystemHandler* CVornicSystemHandler::m_pInstance = new CVornicSystemHandler();

CVornicSystemHandler::~CVornicSystemHandler() = default;

void CVornicSystemHandler::Wait(unsigned long)
{
}

CVornicSystemHandler* CVornicSystemHandler::getInstance()
{
	return m_pInstance;
}

void CVornicSystemHandler::SetInstance(CVornicSystemHandler* handler)
{
	if (handler != nullptr)
		m_pInstance = handler;
}

} // namespace Vornic
