/*
 * Provides a watcher whose notifications do nothing, so library code can notify without checking
 * whether a host has installed its own.
 */
#include "VornicEventWatcher.h"

namespace Vornic
{

// Created during static initialisation; later replacements cannot be null, so getInstance needs no
// check.
CVornicEventWatcher* CVornicEventWatcher::m_pInstance = new CVornicEventWatcher();

CVornicEventWatcher::~CVornicEventWatcher() = default;

void CVornicEventWatcher::OnNameChanged(CVornicDataMembersManager*, CVornicString)
{
}

void CVornicEventWatcher::OnPreviewImageChanged(CVornicDataMembersManager*, CVornicString)
{
}

void CVornicEventWatcher::UpdateNode(CVornicSceneNode*)
{
}

CVornicEventWatcher* CVornicEventWatcher::getInstance()
{
	return m_pInstance;
}

void CVornicEventWatcher::SetInstance(CVornicEventWatcher* watcher)
{
	if (watcher != nullptr)
		m_pInstance = watcher;
}

} // namespace Vornic
